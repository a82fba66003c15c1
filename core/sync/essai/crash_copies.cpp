// Programme de l'essai de mort brutale des copies : tué par SIGKILL à un instant quelconque.
//   copie <dossier> : écrit des fiches et fait des copies automatiques sans fin, dans
//     <dossier>/donnees et <dossier>/copies ; annonce « C <fichier> » après chaque copie vérifiée.
//   restauration <dossier> <copie> : pose sans fin la copie en attente puis rouvre la base
//     (le remplacement se fait à l'ouverture) ; annonce « R <n> » après chaque remplacement.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"
#include "core/sync/copies_securite.h"
#include "core/sync/restauration_installation.h"

namespace {

constexpr const char* kPhrase = "phrase des pannes";

void annoncer(const std::string& ligne) {
  if (std::fwrite(ligne.data(), 1, ligne.size(), stdout) != ligne.size() || std::fflush(stdout) != 0) std::_Exit(3);
}

int copier(const std::filesystem::path& dossier) {
  auto base = korvan::BaseDonnees::ouvrir(dossier / "donnees", korvan::horlogeSysteme());
  if (!base) return 1;
  korvan::CopiesSecurite copies(*base.valeur(), dossier / "donnees", dossier / "copies", korvan::horlogeSysteme());
  if (!copies.regler((dossier / "copies").string(), kPhrase)) return 1;
  for (int tour = 0;; ++tour) {
    for (int i = 0; i < 20; ++i)
      if (!base.valeur()->enregistrerFiche("commandes_menuiserie", korvan::Json{{"nom_client", "tour " + std::to_string(tour)}}, "ecrivain"))
        return 1;
    auto bilan = copies.copierMaintenant("ecrivain");
    if (!bilan || !bilan->ok) return 1;
    annoncer("C\t" + bilan->fichier + "\n");
  }
}

int restaurer(const std::filesystem::path& dossier, const std::filesystem::path& copie) {
  for (long n = 0;; ++n) {
    {
      auto base = korvan::BaseDonnees::ouvrir(dossier, korvan::horlogeSysteme());
      if (!base) return 1;
      if (base.valeur()->restaurationAppliquee()) annoncer("R\t" + std::to_string(n) + "\n");
      // Une écriture sur la base en place : l'ancienne, mise de côté ensuite, en a une de plus.
      if (!base.valeur()->enregistrerFiche("commandes_menuiserie", korvan::Json{{"id", "ancienne-" + std::to_string(n)}}, "ecrivain"))
        return 1;
    }
    if (!korvan::preparerRestaurationInstallation(copie, kPhrase, dossier, korvan::horlogeSysteme().maintenantMs() + n * 1000))
      return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "copie" && argc == 3) return copier(argv[2]);
  if (mode == "restauration" && argc == 4) return restaurer(argv[2], argv[3]);
  std::fprintf(stderr, "usage : %s copie <dossier> | restauration <dossier> <copie>\n", argv[0]);
  return 2;
}

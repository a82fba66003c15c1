// Banc des fichiers hostiles (mesure, pas un test) : paquets de synchronisation et sauvegardes
// forgés (tableaux vides, objets vides, fiches aux versions hors limites, fiches minimales au
// même id, au-delà puis en deçà du plafond de 500 000 fiches), lus chacun dans un
// processus neuf pour que la mémoire de pointe (ru_maxrss rendu par wait4) soit la sienne. À
// côté, dans la même exécution, la référence : le même texte analysé en arbre entier, comme le
// faisait la lecture d'avant.
//
//   bench_fichiers_hostiles [Mio du paquet=250] [Mio de la sauvegarde=242]
//
// KORVAN_BANC_SANS_REFERENCE=1 saute la référence (l'arbre entier d'un paquet de 250 Mio de
// tableaux vides dépasse 6 Gio : à ne lancer que sur une machine libre).
// Le texte est fabriqué dans le processus mesuré : la pointe le compte (1× le fichier).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/store/outils_banc.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"
#include "core/sync/fichier_sauvegarde.h"
#include "core/sync/paquet_sync.h"
#include "core/sync/sauvegarde.h"

namespace {

using korvan::Json;

constexpr const char* kPhrase = "phrase du banc hostile";

// `debut`, puis une liste de `motif` répétés jusqu'à ≈ `octets`, puis `fin`, écrits dans un seul
// tampon réservé : la fabrication n'ajoute aucune copie à la pointe mesurée.
std::string document(std::string_view debut, const std::string& motif, std::size_t octets, std::string_view fin) {
  std::string t;
  t.reserve(debut.size() + octets + motif.size() + fin.size() + 2);
  t += debut;
  t += '[';
  const std::size_t depart = t.size();
  while (t.size() - depart + motif.size() + 1 < octets) {
    if (t.size() > depart) t += ',';
    t += motif;
  }
  t += ']';
  t += fin;
  return t;
}

std::string paquet(const std::string& motif, std::size_t octets) {
  return document(R"({"version_format":1,"tables":{"catalogue_ouvrages":)", motif, octets, "}}");
}

// Une sauvegarde dont le fichier fait ≈ `octets` : la charge utile en fait ≈ 1/9.
std::string sauvegarde(const std::string& motif, std::size_t octets) {
  const std::string clair = document(R"({"application":"com.korvan.tavelor","commandes_menuiserie":)", motif, octets / 9, "}");
  auto f = korvan::chiffrerSauvegarde(clair, kPhrase, 1000);
  return korvan::ecrireFichierSauvegarde(f.valeur());
}

// Un processus enfant par cas : fabrique le texte, le lit, rend la pointe de mémoire (Kio).
long mesurer(const std::string& nom, bool reference, const std::function<std::string()>& fabriquer,
             std::size_t& taille) {
  int tube[2];
  if (pipe(tube) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[0]);
    korvan::banc::Dossier dossier("korvan-banc-hostile");
    auto base = korvan::BaseDonnees::ouvrir(dossier.chemin(), korvan::horlogeSysteme());
    if (!base) _exit(2);
    const std::string texte = fabriquer();
    const std::size_t n = texte.size();
    std::string issue;
    if (reference) {
      // La lecture d'avant : l'arbre entier (pour la sauvegarde, celui de la charge utile).
      if (nom.starts_with("sauvegarde")) {
        auto f = korvan::lireFichierSauvegarde(texte);
        auto clair = korvan::dechiffrerSauvegarde(f.valeur(), kPhrase);
        auto arbre = korvan::analyserJson(clair.valeur(), korvan::LimitesJson{256u << 20, 64, 10000});
        issue = arbre.ok() ? "arbre entier construit" : arbre.message();
      } else {
        auto arbre = korvan::analyserJson(texte, korvan::LimitesJson{256u << 20, 64, 10000});
        issue = arbre.ok() ? "arbre entier construit" : arbre.message();
      }
    } else if (nom.starts_with("sauvegarde")) {
      auto r = korvan::restaurerSauvegarde(**base, texte, kPhrase, "banc");
      issue = r.ok() ? "restaurée, " + std::to_string(r->lignesRestaurees) + " fiche(s), " +
                           std::to_string(r->horsVersion) + " hors version"
                     : r.message();
    } else {
      auto r = korvan::importerPaquetSync(**base, texte, "banc");
      issue = r.ok() ? r->message() : r.message();
    }
    const std::string ligne = std::to_string(n) + "\n" + issue;
    if (write(tube[1], ligne.data(), ligne.size()) < 0) _exit(3);
    _exit(0);
  }
  close(tube[1]);
  std::string recu;
  char tampon[512];
  for (ssize_t k; (k = read(tube[0], tampon, sizeof tampon)) > 0;) recu.append(tampon, static_cast<std::size_t>(k));
  close(tube[0]);
  int statut = 0;
  rusage u{};
  if (wait4(pid, &statut, 0, &u) != pid || !WIFEXITED(statut) || WEXITSTATUS(statut) != 0) return -1;
  const auto fin = recu.find('\n');
  taille = std::stoull(recu.substr(0, fin));
  std::printf("  %-34s %-10s %8.1f Mio  pointe %8.1f Mio  (%5.2f× le fichier)  %s\n", nom.c_str(),
              reference ? "référence" : "lecture", static_cast<double>(taille) / 1048576.0,
              static_cast<double>(u.ru_maxrss) / 1024.0,
              static_cast<double>(u.ru_maxrss) * 1024.0 / static_cast<double>(taille), recu.substr(fin + 1).c_str());
  std::fflush(stdout);
  return u.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mioPaquet = argc > 1 ? std::stoul(argv[1]) : 250;
  const std::size_t mioSauvegarde = argc > 2 ? std::stoul(argv[2]) : 242;
  const std::size_t p = mioPaquet << 20, s = mioSauvegarde << 20;
  const std::string horsVersion = R"({"id":"x","version_enregistrement":1e300})";
  struct Cas {
    std::string nom;
    std::function<std::string()> fabriquer;
  };
  const std::vector<Cas> cas = {
      {"paquet de tableaux vides", [&] { return paquet("[]", p); }},
      {"paquet de tableaux vides (50 Mio)", [&] { return paquet("[]", std::min<std::size_t>(p, 50u << 20)); }},
      {"paquet d'objets vides", [&] { return paquet("{}", p); }},
      {"paquet de versions 1e300", [&] { return paquet(horsVersion, p); }},
      {"paquet de fiches minimales", [&] { return paquet(R"({"id":"x"})", p); }},
      {"paquet de 400 000 fiches minimales", [&] { return paquet(R"({"id":"x"})", 400000u * 10u); }},
      {"sauvegarde de tableaux vides", [&] { return sauvegarde("[]", s); }},
      {"sauvegarde de versions 1e300", [&] { return sauvegarde(horsVersion, s); }},
  };
  const char* sans = std::getenv("KORVAN_BANC_SANS_REFERENCE");
  const bool avecReference = sans == nullptr || std::string(sans) != "1";
  std::printf("Fichiers hostiles : pointe de mémoire du processus (texte compris)\n");
  for (const auto& c : cas) {
    std::size_t taille = 0;
    for (const bool reference : {true, false}) {
      if (reference && !avecReference) continue;
      if (mesurer(c.nom, reference, c.fabriquer, taille) < 0)
        std::printf("  %-34s %-10s échec du processus (mémoire épuisée ?)\n", c.nom.c_str(),
                    reference ? "référence" : "lecture");
    }
  }
  return 0;
}

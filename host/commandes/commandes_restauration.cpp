/*
 * Offers the bridge commands that list the copies of an installation, examine one and restore it.
 * Each handler passes the same access check first, then, for the last two, the check of the path,
 * and only then hands the work to the restoration functions of the core. Restoring prepares the
 * data and calls the restart callback; the running installation is not replaced here. The three
 * handlers share one context, whose references must stay valid as long as the table can call them.
 */
#include "host/commandes/commandes_restauration.h"

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/commun/plateforme/systeme.h"
#include "core/commun/horloge.h"
#include "core/sync/restauration_installation.h"
#include "core/sync/rotation_copies.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Au plus tant de copies listées : un dossier plein de fichiers ne fait pas une réponse géante.
constexpr std::size_t kCopiesListeesMax = 200;

// Premier écran (aucun compte) ou compte qui gère les paramètres.
Resultat<void> autoriserRestauration(const Session& session) {
  auto comptes = session.comptes();
  // A failed read of the accounts is returned as an error. Taken for an empty list, it would open
  // the commands without a session.
  if (!comptes) return comptes.err();
  if (comptes->empty()) return {};
  if (auto a = session.autoriser(Droit::GererParametres, message::kRefusParametres); !a) return a.err();
  return {};
}

// Turns the UTF-8 argument into a path and refuses an empty or relative one, such as "copies/x",
// whose meaning would depend on the working directory of the process. Whether the file exists is
// not checked here.
Resultat<fs::path> cheminCopie(const Json& args) {
  const fs::path p = systeme::cheminDepuisUtf8(args.at("chemin").get_ref<const std::string&>());
  if (p.empty() || !p.is_absolute())
    return erreur(CodeErreur::Invalide, "Indiquez le chemin complet du fichier de copie.");
  return p;
}

// Gathers the copies of the configured folder and of the default one, newest first. An unset
// folder is skipped.
Json copiesDe(const ContexteRestauration& c) {
  const Json etat = c.copies.etat();
  std::vector<fs::path> dossiers;
  for (const char* cle : {"dossier", "dossierParDefaut"}) {
    const std::string d = texteDuMembre(etat, cle);
    if (!d.empty()) dossiers.push_back(systeme::cheminDepuisUtf8(d));
  }
  struct Trouvee {
    std::int64_t instant;
    fs::path chemin;
    std::uintmax_t taille;
  };
  std::vector<Trouvee> trouvees;
  std::error_code ec;
  for (std::size_t i = 0; i < dossiers.size(); ++i) {
    // With both settings on the same folder, a second pass would list each copy twice. Index 1
    // exists only when both were set, so reading index 0 is valid.
    if (i == 1 && dossiers[1] == dossiers[0]) break;
    // With `ec`, a folder that is missing or cannot be opened gives an empty iteration instead of
    // an exception, and the other folder is still listed.
    for (const auto& e : fs::directory_iterator(dossiers[i], ec)) {
      if (!e.is_regular_file(ec)) continue;
      // The date comes from the file name, not from the file's modification time. A name that
      // yields no date is not a copy and is left out.
      const auto instant = instantDeNomCopie(e.path().filename().string());
      if (instant) trouvees.push_back({*instant, e.path(), e.file_size(ec)});
    }
  }
  // Sorting has to come before the cut, so that the oldest copies are the ones dropped: of 250
  // found, the 50 oldest go.
  std::sort(trouvees.begin(), trouvees.end(), [](const auto& a, const auto& b) { return a.instant > b.instant; });
  if (trouvees.size() > kCopiesListeesMax) trouvees.resize(kCopiesListeesMax);
  Json liste = Json::array();
  for (const auto& t : trouvees)
    liste.push_back(Json{{"chemin", systeme::cheminUtf8(t.chemin)},
                         {"fichier", systeme::cheminUtf8(t.chemin.filename())},
                         {"dossier", systeme::cheminUtf8(t.chemin.parent_path())},
                         {"instant", isoDepuisMs(t.instant)},
                         {"taille", t.taille}});
  return Json{{"copies", std::move(liste)}, {"dossiers", [&] {
                                               Json d = Json::array();
                                               for (const auto& p : dossiers) d.push_back(systeme::cheminUtf8(p));
                                               return d;
                                             }()}};
}

}  // namespace

void enregistrerCommandesRestauration(TableCommandes& table, ContexteRestauration contexte) {
  // One context for the three handlers, freed with the last of them.
  auto c = std::make_shared<ContexteRestauration>(std::move(contexte));

  table.enregistrer({"copies_a_restaurer", {}, [c](const Json&) -> Resultat<Json> {
                       if (auto a = autoriserRestauration(c->session); !a) return a.err();
                       return copiesDe(*c);
                     }});

  table.enregistrer({"examiner_copie_installation",
                     {{"chemin", TypeArgument::Texte}, {"phrase", TypeArgument::Texte}},
                     [c](const Json& args) -> Resultat<Json> {
                       if (auto a = autoriserRestauration(c->session); !a) return a.err();
                       auto chemin = cheminCopie(args);
                       if (!chemin) return chemin.err();
                       auto apercu = examinerCopieInstallation(*chemin, args.at("phrase").get_ref<const std::string&>(),
                                                               c->dossierDonnees);
                       if (!apercu) return apercu.err();
                       return apercu->enJson();
                     }});

  table.enregistrer({"restaurer_installation",
                     {{"chemin", TypeArgument::Texte}, {"phrase", TypeArgument::Texte}},
                     [c](const Json& args) -> Resultat<Json> {
                       if (auto a = autoriserRestauration(c->session); !a) return a.err();
                       auto chemin = cheminCopie(args);
                       if (!chemin) return chemin.err();
                       // The restart below depends on this result: a wrong phrase or an unreadable
                       // copy returns its error first, and the application keeps running.
                       auto apercu = preparerRestaurationInstallation(
                           *chemin, args.at("phrase").get_ref<const std::string&>(), c->dossierDonnees,
                           c->horloge.maintenantMs());
                       if (!apercu) return apercu.err();
                       // The callback may be left empty in the context; calling an empty
                       // std::function would throw.
                       if (c->redemarrer) c->redemarrer();
                       Json r = apercu->enJson();
                       r["redemarrage"] = true;
                       return r;
                     }});
}

}  // namespace korvan

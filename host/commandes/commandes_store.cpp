#include "host/commandes/commandes_store.h"

#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/ecriture_poste.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

Resultat<std::string> tableDeModule(const Json& args) {
  std::string table = args.at("table").get<std::string>();
  // Seules les tables de modules : jamais les comptes ni les réglages par cette porte.
  if (trouverModuleParTable(table) == nullptr)
    return erreur(CodeErreur::Invalide, "Table de module inconnue : " + table);
  return table;
}

// Fiches d'une page de liste, au plus.
constexpr std::int64_t kLimitePageMax = 10000;
// Fiches d'un aperçu de liste, au plus (quelques écrans).
constexpr std::int64_t kLimiteApercuMax = 500;
// Jour de l'accueil, en jours depuis 1970 : bien au-delà des années que lisent les dates (1900–2100).
constexpr std::int64_t kJourAccueilMax = 1000000;
// Une page de créances : assez pour l'écran, bornée pour la réponse.
constexpr std::int64_t kCreancesParPage = 200;
constexpr std::int64_t kCreancesParPageMax = 1000;
constexpr std::int64_t kCreancesDebutMax = 100000000;
// Entrées d'une étape de vérification du journal, au plus.
constexpr std::int64_t kEtapeJournalMax = 1000000;

bool drapeau(const Json& args, const char* nom) {
  const auto it = args.find(nom);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void enregistrerCommandesStore(TableCommandes& table, BaseDonnees& base, ResolveurAuteur resoudreAuteur) {
  // Sans résolveur, aucune commande ne pourrait dire au nom de qui elle agit : erreur de
  // programmation, pas de repli silencieux sur un auteur par défaut.
  assert(resoudreAuteur);
  // Enveloppe commune : le résolveur passe avant toute exécution.
  const auto inscrire = [&](std::string nom, std::vector<ArgumentAttendu> arguments,
                            std::function<Resultat<Json>(const Json&, const std::string&)> corps) {
    table.enregistrer(Commande{
        nom, std::move(arguments),
        [nom, corps = std::move(corps), resoudreAuteur](const Json& args) -> Resultat<Json> {
          auto auteur = resoudreAuteur(nom, args);
          if (!auteur) return auteur.err();
          return corps(args, auteur.valeur());
        }});
  };
  // Même enveloppe pour les lectures qui rendent un texte déjà sérialisé (fiches telles que
  // stockées) : le résolveur vérifie la session, l'auteur ne sert pas à une lecture.
  const auto inscrireTexte = [&](std::string nom, std::vector<ArgumentAttendu> arguments,
                                 std::function<Resultat<std::string>(const Json&)> corps) {
    table.enregistrer(Commande{
        nom, std::move(arguments), {},
        [nom, corps = std::move(corps), resoudreAuteur](const Json& args) -> Resultat<std::string> {
          auto auteur = resoudreAuteur(nom, args);
          if (!auteur) return auteur.err();
          return corps(args);
        }});
  };

  // La liste d'un module part en texte tel qu'il est stocké : filtre (mode formation ou non)
  // et tri par `modifie_le` décroissant sont faits par la base. Avec `limite`, par pages
  // ({fiches, suite}) : `apres` reprend à la suite rendue par la page précédente. La première
  // page porte la `revision` de la table, lue avant elle ; avec `siRevision` égale à la
  // révision courante, la réponse est seulement {inchange: true, revision} (rien n'a changé
  // depuis la lecture que la page tient déjà).
  inscrireTexte(
      "lire_table_module",
      {{"table", TypeArgument::Texte, true},
       {"formation", TypeArgument::Booleen, false},
       {"limite", TypeArgument::Entier, false},
       {"apres", TypeArgument::Texte, false},
       {"siRevision", TypeArgument::Texte, false}},
      [&base](const Json& args) -> Resultat<std::string> {
        auto t = tableDeModule(args);
        if (!t) return t.err();
        const auto limite = args.find("limite");
        if (limite == args.end()) return base.lireFichesModule(t.valeur(), drapeau(args, "formation"));
        const auto n = limite->get<std::int64_t>();
        if (n < 1 || n > kLimitePageMax) return erreur(CodeErreur::Invalide, "Argument invalide : limite");
        const auto apres = args.find("apres");
        if (apres != args.end())
          return base.lirePageFichesModule(t.valeur(), drapeau(args, "formation"), apres->get<std::string>(),
                                           static_cast<std::size_t>(n));
        auto revision = base.revisionTable(t.valeur());
        if (!revision) return revision.err();
        const std::string revisionJson = Json(revision.valeur()).dump();
        if (const auto si = args.find("siRevision"); si != args.end() && si->get<std::string>() == revision.valeur())
          return "{\"inchange\":true,\"revision\":" + revisionJson + "}";
        auto page = base.lirePageFichesModule(t.valeur(), drapeau(args, "formation"), "", static_cast<std::size_t>(n));
        if (!page) return page.err();
        std::string texte = std::move(page).valeur();
        texte.pop_back();  // « } » final de {fiches, suite}
        return texte + ",\"revision\":" + revisionJson + "}";
      });

  // Aperçu de la liste à l'ouverture d'un module (compte, cartes, premières fiches dans l'ordre
  // du tri), le temps que la page lise la table entière. Tris numériques et par date seulement.
  inscrireTexte(
      "apercu_liste_module",
      {{"table", TypeArgument::Texte, true},
       {"formation", TypeArgument::Booleen, false},
       {"tri", TypeArgument::Texte, false},
       {"sens", TypeArgument::Texte, false},
       {"limite", TypeArgument::Entier, true}},
      [&base](const Json& args) -> Resultat<std::string> {
        auto t = tableDeModule(args);
        if (!t) return t.err();
        const auto n = args.at("limite").get<std::int64_t>();
        if (n < 1 || n > kLimiteApercuMax) return erreur(CodeErreur::Invalide, "Argument invalide : limite");
        const auto sens = args.find("sens");
        const std::string s = sens == args.end() ? "desc" : sens->get<std::string>();
        if (s != "asc" && s != "desc") return erreur(CodeErreur::Invalide, "Argument invalide : sens");
        const auto tri = args.find("tri");
        return base.apercuListeModule(t.valeur(), drapeau(args, "formation"), tri == args.end() ? "" : tri->get<std::string>(),
                                      s == "desc", static_cast<std::size_t>(n));
      });

  // Les champs voulus seuls des fiches hors formation (tableaux de bord) : même forme de
  // réponse que la liste, des fiches réduites.
  inscrireTexte(
      "lire_champs_module",
      {{"table", TypeArgument::Texte, true}, {"champs", TypeArgument::ListeDeTextes, true}},
      [&base](const Json& args) -> Resultat<std::string> {
        auto t = tableDeModule(args);
        if (!t) return t.err();
        return base.lireChampsModule(t.valeur(), args.at("champs").get<std::vector<std::string>>());
      });

  // Avec `versionBase` (la version sur laquelle le formulaire a été ouvert) : une fiche changée
  // depuis n'est pas écrasée ; la réponse est alors {conflit, message} et le conflit attend
  // dans la liste de la boîte des conflits. Sinon la fiche stockée.
  inscrire("enregistrer_fiche",
           {{"table", TypeArgument::Texte, true},
            {"fiche", TypeArgument::Objet, true},
            {"formation", TypeArgument::Booleen, false},
            {"versionBase", TypeArgument::Entier, false}},
           [&base](const Json& args, const std::string& auteur) -> Resultat<Json> {
             auto t = tableDeModule(args);
             if (!t) return t.err();
             std::optional<std::uint64_t> versionBase;
             if (const auto v = args.find("versionBase"); v != args.end()) {
               versionBase = versionDepuisJson(*v);
               if (!versionBase) return erreur(CodeErreur::Invalide, "Argument invalide : versionBase");
             }
             auto issue = enregistrerFicheDuPoste(base, t.valeur(), args.at("fiche"), auteur, drapeau(args, "formation"),
                                                  versionBase);
             if (!issue) return issue.err();
             if (issue->conflit)
               return Json{{"conflit", issue->conflit->versJson()},
                           {"message", std::string(message::kConflitEnregistrement)}};
             return std::move(issue->fiche);
           });

  // Lot de fiches (import) : une transaction pour tout le lot. Une fiche refusée a son message
  // à sa place dans `resultats`, les autres sont écrites ; un échec de stockage ou un lot
  // trop grand refuse toute la commande sans rien écrire.
  inscrire("enregistrer_fiches",
           {{"table", TypeArgument::Texte, true},
            {"fiches", TypeArgument::ListeDObjets, true},
            {"formation", TypeArgument::Booleen, false}},
           [&base](const Json& args, const std::string& auteur) -> Resultat<Json> {
             auto t = tableDeModule(args);
             if (!t) return t.err();
             auto issues = base.enregistrerFiches(t.valeur(), args.at("fiches"), auteur, drapeau(args, "formation"));
             if (!issues) return issues.err();
             Json resultats = Json::array();
             for (auto& issue : issues.valeur()) {
               if (issue) {
                 resultats.push_back(Json{{"fiche", std::move(issue).valeur()}});
               } else {
                 resultats.push_back(Json{{"erreur", issue.message()}});
               }
             }
             return Json{{"resultats", std::move(resultats)}};
           });

  inscrire("supprimer_fiches",
           {{"table", TypeArgument::Texte, true}, {"ids", TypeArgument::ListeDeTextes, true}},
           [&base](const Json& args, const std::string& auteur) -> Resultat<Json> {
             auto t = tableDeModule(args);
             if (!t) return t.err();
             const auto ids = args.at("ids").get<std::vector<std::string>>();
             auto n = base.supprimerFiches(t.valeur(), ids, auteur);
             if (!n) return n.err();
             return Json{{"nb", n.valeur()}};
           });

  inscrire("compteurs_accueil", {}, [&base](const Json&, const std::string&) { return base.compteursAccueil(); });

  // L'argent de l'atelier de l'accueil au jour local du poste (jours depuis le 01/01/1970) :
  // quelques Ko calculés par le cœur, à la place des trois tables lues par la page.
  inscrire("argent_atelier", {{"aujourdhui", TypeArgument::Entier, true}},
           [&base](const Json& args, const std::string&) -> Resultat<Json> {
             const auto jour = args.at("aujourdhui").get<std::int64_t>();
             if (jour < -kJourAccueilMax || jour > kJourAccueilMax)
               return erreur(CodeErreur::Invalide, "Argument invalide : aujourdhui");
             return base.argentAtelier(jour);
           });

  // Créances clients par pages, la plus ancienne d'abord, le total sur toutes.
  inscrire("creances_clients", {{"debut", TypeArgument::Entier, false}, {"nombre", TypeArgument::Entier, false}},
           [&base](const Json& args, const std::string&) -> Resultat<Json> {
             const auto entier = [&args](const char* cle, std::int64_t defaut) {
               const auto it = args.find(cle);
               return it == args.end() || it->is_null() ? defaut : it->get<std::int64_t>();
             };
             const auto debut = entier("debut", 0);
             const auto nombre = entier("nombre", kCreancesParPage);
             if (debut < 0 || debut > kCreancesDebutMax) return erreur(CodeErreur::Invalide, "Argument invalide : debut");
             if (nombre < 0 || nombre > kCreancesParPageMax) return erreur(CodeErreur::Invalide, "Argument invalide : nombre");
             return base.creancesClients(static_cast<std::size_t>(debut), static_cast<std::size_t>(nombre));
           });

  inscrire("generer_exemples", {}, [&base](const Json&, const std::string& auteur) -> Resultat<Json> {
    auto n = base.genererExemples(auteur);
    if (!n) return n.err();
    return Json{{"nb", n.valeur()}};
  });

  inscrire("effacer_exemples", {}, [&base](const Json&, const std::string& auteur) -> Resultat<Json> {
    auto n = base.effacerExemples(auteur);
    if (!n) return n.err();
    return Json{{"nb", n.valeur()}};
  });

  inscrire("lire_journal_recent", {}, [&base](const Json&, const std::string&) -> Resultat<Json> {
    auto entrees = base.lireJournalRecent();
    if (!entrees) return entrees.err();
    Json liste = Json::array();
    for (const auto& e : entrees.valeur()) liste.push_back(e.versJson());
    return liste;
  });

  // Relance d'un client : le cœur décrit l'entrée d'après la commande stockée.
  inscrire("journaliser_relance", {{"id", TypeArgument::Texte, true}},
           [&base](const Json& args, const std::string& auteur) -> Resultat<Json> {
             auto e = base.journaliserRelance(args.at("id").get<std::string>(), auteur);
             if (!e) return e.err();
             return Json{{"id", e->cible}, {"horodatage", e->horodatage}};
           });

  inscrire("dernieres_relances", {}, [&base](const Json&, const std::string&) { return base.dernieresRelances(); });

  // Avec `limite` : une étape de la vérification ({intact, total[, anomalieIndex], reprise}),
  // `reprise` rendue par l'étape précédente pour continuer, null quand tout est lu.
  inscrire("verifier_journal", {{"limite", TypeArgument::Entier, false}, {"reprise", TypeArgument::Objet, false}},
           [&base](const Json& args, const std::string&) -> Resultat<Json> {
             const auto limite = args.find("limite");
             if (limite == args.end()) {
               auto v = base.verifierJournal();
               if (!v) return v.err();
               return v->versJson();
             }
             const auto n = limite->get<std::int64_t>();
             if (n < 1 || n > kEtapeJournalMax) return erreur(CodeErreur::Invalide, "Argument invalide : limite");
             std::optional<RepriseVerificationJournal> reprise;
             if (const auto it = args.find("reprise"); it != args.end()) {
               reprise = RepriseVerificationJournal::depuisJson(*it);
               if (!reprise) return erreur(CodeErreur::Invalide, "Argument invalide : reprise");
             }
             auto etape = base.verifierJournalParEtape(reprise ? &*reprise : nullptr, static_cast<std::size_t>(n));
             if (!etape) return etape.err();
             Json j = etape->verification.versJson();
             j["reprise"] = etape->reprise ? etape->reprise->versJson() : Json();
             return j;
           });
}

}  // namespace korvan

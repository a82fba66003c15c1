#include "host/commandes_store.h"

#include <cassert>
#include <vector>

#include "core/modules/module.h"
#include "core/store/base_donnees.h"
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

  // La liste d'un module part en texte tel qu'il est stocké : filtre (mode formation ou non)
  // et tri par `modifie_le` décroissant sont faits par la base.
  table.enregistrer(Commande{
      "lire_table_module",
      {{"table", TypeArgument::Texte, true}, {"formation", TypeArgument::Booleen, false}},
      {},
      [&base, resoudreAuteur](const Json& args) -> Resultat<std::string> {
        auto auteur = resoudreAuteur("lire_table_module", args);
        if (!auteur) return auteur.err();
        auto t = tableDeModule(args);
        if (!t) return t.err();
        return base.lireFichesModule(t.valeur(), drapeau(args, "formation"));
      }});

  inscrire("enregistrer_fiche",
           {{"table", TypeArgument::Texte, true},
            {"fiche", TypeArgument::Objet, true},
            {"formation", TypeArgument::Booleen, false}},
           [&base](const Json& args, const std::string& auteur) -> Resultat<Json> {
             auto t = tableDeModule(args);
             if (!t) return t.err();
             return base.enregistrerFiche(t.valeur(), args.at("fiche"), auteur, drapeau(args, "formation"));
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

  inscrire("verifier_journal", {}, [&base](const Json&, const std::string&) -> Resultat<Json> {
    auto v = base.verifierJournal();
    if (!v) return v.err();
    return v->versJson();
  });
}

}  // namespace korvan

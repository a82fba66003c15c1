/*
 * Connects the bridge to the account session: it registers the commands for accounts, locking and
 * the organisation's structure, and builds the resolver that names the author of a store command
 * or refuses it. The command handlers turn checked JSON arguments into session calls and the
 * results back into JSON, passing session errors on unchanged. The resolver looks the command up
 * in a fixed rule table, then asks the session either for an open account or for a given right.
 * Handlers and resolver hold the session by reference, so it must outlive both.
 */
#include "host/commandes/commandes_comptes.h"

#include <optional>
#include <string>

#include "core/accounts/session.h"
#include "core/accounts/structure.h"
#include "host/bridge/table_commandes.h"

namespace korvan {
namespace {

// Shared by etat_demarrage and liste_comptes, so both show accounts in the same form, through
// vuePublique(). With no account the result is an empty array, not an error.
Resultat<Json> comptesPublics(const Session& session) {
  auto comptes = session.comptes();
  if (!comptes) return comptes.err();
  Json liste = Json::array();
  for (const auto& c : comptes.valeur()) liste.push_back(c.vuePublique());
  return liste;
}

// The match is exact and case-sensitive. Unknown text gives nullopt rather than a default reason,
// leaving the caller to word the error.
std::optional<MotifVerrouillage> motifDepuisTexte(std::string_view texte) {
  if (texte == "manuel") return MotifVerrouillage::Manuel;
  if (texte == "inactivite") return MotifVerrouillage::Inactivite;
  if (texte == "arriere_plan") return MotifVerrouillage::ArrierePlan;
  if (texte == "demarrage") return MotifVerrouillage::Demarrage;
  return std::nullopt;
}

// Ce que chaque commande du magasin exige. Toutes supposent une session ouverte : tant qu'elle
// est verrouillée, ou qu'aucun compte n'existe, le cœur ne laisse rien lire ni écrire (seuls les
// écrans de création et de déverrouillage restent servis, par les commandes des comptes). Une
// commande absente de cette table est refusée : une nouvelle commande doit être classée ici
// avant de pouvoir servir.
struct RegleStore {
  std::string_view commande;
  std::optional<Droit> droit;  // aucun : toute session ouverte suffit, quel que soit le rôle
  // Passed to autoriser() with the right. Rows without a right leave it empty, because their path
  // does not read it.
  std::string_view refus;
};

// Searched from the top, and the first row with the exact name decides, so each name should appear
// once. For example, "supprimer_fiches" requires Droit::Supprimer, while "compteurs_accueil" only
// needs an open session.
constexpr RegleStore kReglesStore[] = {
    {"lire_table_module", std::nullopt, ""},
    {"lire_champs_module", std::nullopt, ""},
    {"apercu_liste_module", std::nullopt, ""},
    {"compteurs_accueil", std::nullopt, ""},
    {"argent_atelier", std::nullopt, ""},
    {"creances_clients", std::nullopt, ""},
    {"enregistrer_fiche", Droit::Ecrire, message::kRefusEcriture},
    {"enregistrer_fiches", Droit::Ecrire, message::kRefusEcriture},
    {"generer_exemples", Droit::Ecrire, message::kRefusCreation},
    {"supprimer_fiches", Droit::Supprimer, message::kRefusSuppression},
    {"effacer_exemples", Droit::GererParametres, message::kRefusParametres},
    {"lire_journal_recent", Droit::VoirAudit, message::kRefusAudit},
    {"verifier_journal", Droit::VoirAudit, message::kRefusAudit},
    // Une relance écrit au journal : réservée aux rôles qui écrivent ; la date se lit partout.
    {"journaliser_relance", Droit::Ecrire, message::kRefusEcriture},
    {"dernieres_relances", std::nullopt, ""},
};

// Session ouverte, sans droit particulier : l'auteur est le compte courant.
Resultat<std::string> sessionOuverte(const Session& session) {
  auto compte = session.exigerOuverte();
  if (!compte) return compte.err();
  // The identifier becomes the author's name for commands that need no particular right.
  return compte->identifiant;
}

}  // namespace

// The decision rests on the command name and the session alone; the JSON arguments are ignored.
// The session is consulted at each call, so a lock or a change of account counts from the next
// command on.
ResolveurAuteur resolveurAuteurSession(Session& session) {
  return [&session](std::string_view commande, const Json&) -> Resultat<std::string> {
    for (const auto& regle : kReglesStore) {
      if (regle.commande != commande) continue;
      if (!regle.droit) return sessionOuverte(session);
      // The result of autoriser() is returned as it is: it supplies the author or the refusal.
      return session.autoriser(*regle.droit, regle.refus);
    }
    // Reached when no row bears this name, whatever the state of the session.
    return erreur(CodeErreur::Interdit, "Commande non autorisée : " + std::string(commande));
  };
}

// To be called once per table: a second call would register "etat_demarrage" again, which
// enregistrer() refuses with std::logic_error. The handlers rely on the table having checked
// presence and type of the declared arguments before they run.
void enregistrerCommandesComptes(TableCommandes& table, Session& session) {
  // Gathers in one reply what would otherwise take several commands. If the accounts or the
  // structure cannot be read, the whole command fails rather than returning a partial state.
  table.enregistrer({"etat_demarrage", {}, [&session](const Json&) -> Resultat<Json> {
                       auto comptes = comptesPublics(session);
                       if (!comptes) return comptes.err();
                       auto structure = session.lireStructure();
                       if (!structure) return structure.err();
                       Json r = Json::object();
                       // Computed before the next line moves the list out, after which its
                       // emptiness would no longer tell whether accounts exist. An empty list
                       // gives false.
                       r["initialise"] = !comptes->empty();
                       r["comptes"] = std::move(comptes).valeur();
                       r["structure"] = structure->structure;
                       r["structureEnregistree"] = structure->enregistree;
                       r["session"] = session.etat().versJson();
                       return r;
                     }});

  // Captures no session: the list comes from tablePays() and does not depend on who is logged in.
  table.enregistrer({"liste_pays", {}, [](const Json&) -> Resultat<Json> {
                       Json liste = Json::array();
                       for (const auto& p : tablePays()) liste.push_back(p.versJson());
                       return liste;
                     }});

  table.enregistrer({"liste_comptes", {}, [&session](const Json&) { return comptesPublics(session); }});

  table.enregistrer(
      {"session_courante", {}, [&session](const Json&) -> Resultat<Json> { return session.etat().versJson(); }});

  table.enregistrer({"creer_proprietaire",
                     {{"identifiant", TypeArgument::Texte, true},
                      {"pin", TypeArgument::Texte, true},
                      {"paysCode", TypeArgument::Texte, false},
                      {"nomOrganisme", TypeArgument::Texte, false},
                      {"villeSignature", TypeArgument::Texte, false},
                      {"signataireNom", TypeArgument::Texte, false},
                      {"signataireFonction", TypeArgument::Texte, false}},
                     [&session](const Json& args) -> Resultat<Json> {
                       DemandeProprietaire d;
                       d.identifiant = texteDuMembre(args, "identifiant");
                       d.pin = texteDuMembre(args, "pin");
                       // This member and the four after it are optional, so they may be absent or
                       // null here: the table checks the type of an optional argument only when it
                       // has a value.
                       d.champs.paysCode = texteDuMembre(args, "paysCode");
                       d.champs.nomOrganisme = texteDuMembre(args, "nomOrganisme");
                       d.champs.villeSignature = texteDuMembre(args, "villeSignature");
                       d.champs.signataireNom = texteDuMembre(args, "signataireNom");
                       d.champs.signataireFonction = texteDuMembre(args, "signataireFonction");
                       auto cree = session.creerProprietaire(d);
                       if (!cree) return cree.err();
                       Json r = Json::object();
                       r["compte"] = cree->compte.vuePublique();
                       r["structure"] = fusionnerStructure(cree->structure);
                       // Read after the creation, so the reply carries the session state that the
                       // creation left behind.
                       r["session"] = session.etat().versJson();
                       return r;
                     }});

  table.enregistrer({"deverrouiller",
                     {{"identifiant", TypeArgument::Texte, true}, {"pin", TypeArgument::Texte, true}},
                     [&session](const Json& args) -> Resultat<Json> {
                       auto e = session.deverrouiller(texteDuMembre(args, "identifiant"), texteDuMembre(args, "pin"));
                       if (!e) return e.err();
                       // On success the reply is the state returned by deverrouiller() itself,
                       // with no second read of the session.
                       return e->versJson();
                     }});

  table.enregistrer({"verrouiller", {{"motif", TypeArgument::Texte, false}}, [&session](const Json& args) -> Resultat<Json> {
                       const auto it = args.find("motif");
                       // The is_string() test is needed because the table lets null through for an
                       // optional argument, and get<std::string>() would throw on it. Both {} and
                       // {"motif": null} therefore mean "manuel".
                       const std::string texte = it != args.end() && it->is_string() ? it->get<std::string>() : "manuel";
                       const auto motif = motifDepuisTexte(texte);
                       // An unknown reason returns before verrouiller() is called, so the session
                       // is left as it was. For instance, "veille" gives "Motif de verrouillage
                       // inconnu : veille."
                       if (!motif) return erreur(CodeErreur::Invalide, "Motif de verrouillage inconnu : " + texte + ".");
                       return session.verrouiller(*motif).versJson();
                     }});

  table.enregistrer({"lire_structure", {}, [&session](const Json&) -> Resultat<Json> {
                       auto l = session.lireStructure();
                       if (!l) return l.err();
                       // Returns the structure alone; etat_demarrage also reports the enregistree
                       // flag.
                       return l->structure;
                     }});

  table.enregistrer({"enregistrer_structure", {{"structure", TypeArgument::Objet, true}},
                     [&session](const Json& args) -> Resultat<Json> {
                       // at() finds the member because the table has already required an object
                       // under this name. The table does not look inside that object.
                       auto s = session.enregistrerStructure(args.at("structure"));
                       if (!s) return s.err();
                       // Sends back the structure that the session returned, not the argument
                       // received, so the page should take its values from the reply.
                       return Json{{"structure", std::move(s).valeur()}};
                     }});

  table.enregistrer({"changer_nom_complet", {{"nomComplet", TypeArgument::Texte, true}},
                     [&session](const Json& args) -> Resultat<Json> {
                       auto c = session.changerNomComplet(texteDuMembre(args, "nomComplet"));
                       if (!c) return c.err();
                       // The view is built from the account returned by the change, so it needs no
                       // further lookup.
                       return Json{{"compte", c->vuePublique()}};
                     }});
}

}  // namespace korvan

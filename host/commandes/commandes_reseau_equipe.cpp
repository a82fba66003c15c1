/*
 * Registers in the bridge's command table the handlers that drive the local team server. Apart
 * from the address lookup, each handler asks the session for the right to manage the team before
 * it touches the controller, and the account this returns signs the journal entries. The
 * controller does the work, the runtime tells whether the server is running and at which address,
 * and the base takes one entry for an effective start, a stop or the revocation of a listed
 * device.
 */
#include "host/commandes/commandes_reseau_equipe.h"

#include <cstdint>
#include <string>

#include "core/accounts/session.h"
#include "core/store/base_donnees.h"
#include "core/team/controleur_equipe.h"
#include "host/bridge/table_commandes.h"
#include "host/lan/runtime_wifi.h"

namespace korvan {
namespace {

// Wraps the serialised value in a JSON string, so the caller parses the answer a second time:
// {"ok":true} leaves as text, not as an object. `adresse_reseau_local` skips this and returns a
// plain object.
Json enTexte(const Json& valeur) { return Json(ecrireJson(valeur)); }

// A missing key and a value that is not a string both give an empty string, so an incomplete
// report does not throw here.
std::string texte(const Json& objet, const char* cle) {
  const auto it = objet.find(cle);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// « identifiant (appareil) » de la session de ce jeton, lu dans le rapport du serveur : le
// journal nomme l'appareil d'après ce que le serveur sait, pas d'après la page.
std::string libelleSession(const Json& etat, const std::string& jeton) {
  const auto sessions = etat.find("sessions");
  if (sessions == etat.end() || !sessions->is_array()) return {};
  for (const Json& s : *sessions)
    if (s.is_object() && texte(s, "token") == jeton)
      return texte(s, "identifiant") + " (" + texte(s, "device_label") + ")";
  // Empty means the token was not found: a session that matches gives at least " ()", even when
  // both its fields are missing.
  return {};
}

}  // namespace

void enregistrerCommandesReseauEquipe(TableCommandes& table, ControleurEquipe& controleur, WifiRuntime& runtime,
                                      BaseDonnees& base, const Session& session) {
  // The handlers copy these pointers, because they run after this function has returned and its
  // locals are gone. They own nothing.
  ControleurEquipe* c = &controleur;
  WifiRuntime* r = &runtime;
  BaseDonnees* b = &base;
  const Session* s = &session;

  // Ouverte sans session : l'adresse des liens d'invitation, serveur arrêté compris.
  table.enregistrer(
      {"adresse_reseau_local", {}, [r](const Json&) -> Resultat<Json> { return Json{{"ip", r->adresseLocale()}}; }});

  table.enregistrer({"demarrer_serveur_wifi",
                     {{"port", TypeArgument::EntierU16, false}, {"snapshotJson", TypeArgument::Texte, false}},
                     [c, r, b, s](const Json& args) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       std::uint16_t port = 47820;
                       // An absent or null port keeps the default above; an explicit 0 is passed
                       // on as it is.
                       if (const auto it = args.find("port"); it != args.end() && !it->is_null())
                         port = it->get<std::uint16_t>();
                       // Must be read before the start, after which the server is active in both
                       // cases. A start on a running server returns its report without a second
                       // journal entry.
                       const bool deja = r->actif();
                       auto rapport = c->demarrerServeur(port);
                       if (!rapport) return rapport.err();
                       if (!deja)
                         if (auto j = b->ajouterEntreeJournal(auteur.valeur(), "DEMARRAGE_WIFI_LOCAL",
                                                              texte(rapport.valeur(), "url_base"), "actif");
                             !j)
                           return j.err();
                       return enTexte(rapport.valeur());
                     }});

  table.enregistrer({"arreter_serveur_wifi", {}, [c, r, b, s](const Json&) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       // Read before the stop for the same reason: stopping a stopped server
                       // answers ok and logs nothing.
                       const bool actif = r->actif();
                       c->arreterServeur();
                       if (actif)
                         if (auto j = b->ajouterEntreeJournal(auteur.valeur(), "ARRET_WIFI_LOCAL", "serveur_lan", "arrete"); !j)
                           return j.err();
                       return enTexte(Json{{"ok", true}});
                     }});

  table.enregistrer({"etat_serveur_wifi", {}, [c, s](const Json&) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       return enTexte(c->etat());
                     }});

  table.enregistrer({"maj_snapshot_wifi", {{"snapshotJson", TypeArgument::Texte, false}}, [c, s](const Json&) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       auto poussee = c->pousser();
                       if (!poussee) return poussee.err();
                       return enTexte(poussee.valeur());
                     }});

  table.enregistrer({"tirer_mutations_wifi", {}, [c, s](const Json&) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       // The cycle runs before the state is read, so the sessions, revision and
                       // change count added to its report are those that follow the cycle. A key
                       // missing from the state becomes an empty list or 0.
                       Json bilan = c->executerCycle().versJson();
                       const Json etat = c->etat();
                       bilan["sessions"] = etat.value("sessions", Json::array());
                       bilan["revision"] = etat.value("revision", Json(0));
                       bilan["changements"] = etat.value("changements", Json(0));
                       return enTexte(bilan);
                     }});

  table.enregistrer({"revoquer_session_wifi", {{"token", TypeArgument::Texte}}, [c, b, s](const Json& args) -> Resultat<Json> {
                       auto auteur = s->autoriser(Droit::GererEquipe);
                       if (!auteur) return auteur.err();
                       const std::string jeton = args.at("token").get<std::string>();
                       // The label has to be looked up while the session still figures in the
                       // state, hence before the revocation.
                       std::string libelle = libelleSession(c->etat(), jeton);
                       c->revoquer(jeton);
                       // An unknown token is still passed to the controller, but leaves no entry
                       // and gets an empty label back. The entry holds just the first ten
                       // characters of the token, not the whole of it.
                       if (!libelle.empty())
                         if (auto j = b->ajouterEntreeJournal(auteur.valeur(), "REVOCATION_APPAREIL_WIFI", libelle,
                                                              jeton.substr(0, 10));
                             !j)
                           return j.err();
                       return enTexte(Json{{"ok", true}, {"libelle", libelle}});
                     }});
}

}  // namespace korvan

/*
 * Binds bridge command names to one shared WifiRuntime. Each entry gives the table a name, the
 * argument types and a handler that calls the runtime and wraps the outcome in a Resultat. Only
 * starting the server and updating the snapshot pass on a runtime error.
 */
#include "host/lan/commandes_wifi.h"

namespace korvan {
namespace {

// Wraps the serialised document in a JSON string: {"a":1} reaches the caller as text, not as an
// object.
Json enTexte(const Json& valeur) { return Json(ecrireJson(valeur)); }

}  // namespace

void enregistrerCommandesWifi(TableCommandes& table, WifiRuntime& runtime) {
  // Each handler keeps its own copy of this pointer, since it runs after this function has
  // returned.
  WifiRuntime* r = &runtime;
  table.enregistrer({"demarrer_serveur_wifi",
                     {{"port", TypeArgument::EntierU16}, {"snapshotJson", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       const auto port = args.at("port").get<std::uint16_t>();
                       auto rapport = r->demarrer(port, args.at("snapshotJson").get_ref<const std::string&>());
                       // Must precede the dereference below: a failed start has no report to
                       // serialise.
                       if (!rapport) return rapport.err();
                       return enTexte(*rapport);
                     }});
  table.enregistrer({"arreter_serveur_wifi", {}, [r](const Json&) -> Resultat<Json> {
                       r->arreter();
                       return Json(nullptr);
                     }});
  table.enregistrer({"etat_serveur_wifi", {}, [r](const Json&) -> Resultat<Json> { return enTexte(r->etat()); }});
  // The one result returned as a JSON object instead of serialised text.
  table.enregistrer({"adresse_reseau_local", {}, [r](const Json&) -> Resultat<Json> { return Json{{"ip", r->adresseLocale()}}; }});
  table.enregistrer({"maj_snapshot_wifi",
                     {{"snapshotJson", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       auto resultat = r->majSnapshot(args.at("snapshotJson").get_ref<const std::string&>());
                       if (!resultat) return resultat.err();
                       return enTexte(*resultat);
                     }});
  table.enregistrer(
      {"tirer_mutations_wifi", {}, [r](const Json&) -> Resultat<Json> { return enTexte(r->tirerMutations()); }});
  table.enregistrer({"revoquer_session_wifi",
                     {{"token", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       r->revoquerSession(args.at("token").get_ref<const std::string&>());
                       return Json(nullptr);
                     }});
}

}  // namespace korvan

/*
 * Registers the bridge commands that export an encrypted backup to the documents folder and
 * restore one from text sent by the page. Both ask the session for the right to manage settings
 * before they touch the database. Export goes from database to encrypted text to file; restore
 * goes from text back to the tables, then reports what was restored.
 */
#include "host/commandes_sauvegarde.h"

#include <string>

#include "core/accounts/session.h"
#include "core/accounts/structure.h"
#include "core/commun/horloge.h"
#include "core/sync/sauvegarde.h"
#include "host/bridge/table_commandes.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/identite.h"

namespace korvan {
namespace {

// Le dossier que l'aide d'enregistrement de l'interface tire du nom du produit (accents et
// signes retirés) : pour « KORVAN Tavelor », le nom lui-même.
constexpr std::string_view kDossierDocuments = kNomProduit;

// On success the value identifies who acts. Restore passes it on as the author, while export only
// needs to know that the right was granted.
Resultat<std::string> autoriser(const Session& session) {
  return session.autoriser(Droit::GererParametres, message::kRefusParametres);
}

}  // namespace

void enregistrerCommandesSauvegarde(TableCommandes& table, BaseDonnees& base, Session& session,
                                    const Plateforme& plateforme, const Horloge& horloge) {
  table.enregistrer(
      {"exporter_sauvegarde",
       {{"phrase", TypeArgument::Texte}, {"structure", TypeArgument::Objet}},
       [&base, &session, &plateforme, &horloge](const Json& args) -> Resultat<Json> {
         if (auto a = autoriser(session); !a) return a.err();
         const std::int64_t ms = horloge.maintenantMs();
         // get_ref throws if the value is not a string; declaring the argument as Texte makes the
         // table refuse other types before this body runs. It also avoids copying the phrase.
         auto sauvegarde = exporterSauvegarde(base, args.at("structure"), args.at("phrase").get_ref<const std::string&>(), ms);
         if (!sauvegarde) return sauvegarde.err();
         auto chemin = ecrireDansDocuments(plateforme, kDossierDocuments, sauvegarde->nomFichier, sauvegarde->texte);
         Json r = Json::object();
         // A failed write is still a successful command: ok is false, chemin is empty and the
         // message gives the cause. Errors from the export itself leave earlier.
         r["ok"] = chemin.ok();
         r["chemin"] = chemin.ok() ? chemin.valeur() : std::string();
         r["message"] = chemin.ok() ? "Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : " + chemin.valeur()
                                    : "Échec d'enregistrement Windows : " + chemin.message();
         return r;
       }});

  table.enregistrer(
      {"restaurer_sauvegarde",
       {{"phrase", TypeArgument::Texte}, {"texte", TypeArgument::Texte}},
       [&base, &session](const Json& args) -> Resultat<Json> {
         auto auteur = autoriser(session);
         if (!auteur) return auteur.err();
         const std::string& texte = args.at("texte").get_ref<const std::string&>();
         // Tested before any attempt to restore, so an oversized text costs no further work. A
         // text of exactly the maximum size is accepted.
         if (texte.size() > kTailleFichierSauvegardeMax)
           return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide));
         auto bilan = restaurerSauvegarde(base, texte, args.at("phrase").get_ref<const std::string&>(), auteur.valeur());
         if (!bilan) return bilan.err();
         Json r = Json::object();
         r["tables"] = bilan->tablesRestaurees;
         r["fiches"] = bilan->lignesRestaurees;
         // A backup whose structure is not an object gives null, so the page can tell "nothing to
         // apply" from a merged structure.
         r["structure"] = bilan->structure.is_object() ? fusionnerStructure(bilan->structure) : Json(nullptr);
         r["message"] = "Sauvegarde restaurée : " + std::to_string(bilan->tablesRestaurees) + " module(s), " +
                        std::to_string(bilan->lignesRestaurees) + " fiche(s).";
         return r;
       }});
}

}  // namespace korvan

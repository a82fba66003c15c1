/*
 * Registers the bridge commands that export the base to an encrypted file and restore it from such
 * a text. Both begin with the session check; the core then does the encryption or the restoration,
 * and the handler shapes the answer for the page. An export ends with a file written among the
 * documents, a restoration with counts, a structure and a message.
 */
#include "host/commandes/commandes_sauvegarde.h"

#include <string>

#include "core/accounts/session.h"
#include "core/accounts/structure.h"
#include "core/commun/horloge.h"
#include "core/sync/sauvegarde.h"
#include "host/bridge/table_commandes.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/fichiers/fichier_ecrit.h"

namespace korvan {
namespace {

// On success the result holds the account name, which the restoration passes on as the author of
// its journal entry.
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
         // The clock is read once and the value handed to the export, which uses it in the file
         // name.
         const std::int64_t ms = horloge.maintenantMs();
         auto sauvegarde = exporterSauvegarde(base, args.at("structure"), args.at("phrase").get_ref<const std::string&>(), ms);
         if (!sauvegarde) return sauvegarde.err();
         return reponseFichierEcrit(
             ecrireDansDocuments(plateforme, kDossierDocuments, sauvegarde->nomFichier, sauvegarde->texte),
             "Sauvegarde chiffrée AES-256-GCM créée. ");
       }});

  table.enregistrer(
      {"restaurer_sauvegarde",
       {{"phrase", TypeArgument::Texte}, {"texte", TypeArgument::Texte}},
       [&base, &session](const Json& args) -> Resultat<Json> {
         auto auteur = autoriser(session);
         if (!auteur) return auteur.err();
         const std::string& texte = args.at("texte").get_ref<const std::string&>();
         // Measured before any parsing or decryption, so an oversized text costs little. A text of
         // exactly the maximum size passes, one byte more is refused.
         if (texte.size() > kTailleFichierSauvegardeMax)
           return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide));
         auto bilan = restaurerSauvegarde(base, texte, args.at("phrase").get_ref<const std::string&>(), auteur.valeur());
         if (!bilan) return bilan.err();
         Json r = Json::object();
         r["tables"] = bilan->tablesRestaurees;
         r["fiches"] = bilan->lignesRestaurees;
         // Null tells the page that the backup held no structure, as opposed to one completed with
         // the defaults.
         r["structure"] = bilan->structure.is_object() ? fusionnerStructure(bilan->structure) : Json(nullptr);
         std::string message = "Sauvegarde restaurée : " + std::to_string(bilan->tablesRestaurees) + " module(s), " +
                               std::to_string(bilan->lignesRestaurees) + " fiche(s).";
         if (bilan->horsVersion > 0)
           message += " " + std::to_string(bilan->horsVersion) +
                      " fiche(s) à version d'enregistrement hors limites ignorée(s).";
         // The key is present only when records were skipped. With 3 of them the message also ends
         // with "3 fiche(s) à version d'enregistrement hors limites ignorée(s).", while an
         // ordinary answer keeps its four keys.
         if (bilan->horsVersion > 0) r["horsVersion"] = bilan->horsVersion;
         r["message"] = std::move(message);
         return r;
       }});
}

}  // namespace korvan

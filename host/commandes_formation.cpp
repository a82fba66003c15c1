/*
 * Registers the three training bridge commands and builds the Wi-Fi reply that carries a title as
 * a PDF. Each command first gets the learner from the open session and stops there if that is
 * refused, so no learner name is ever read from its arguments. For the PDF command, the parsed
 * request is then corrected step by step: learner, stored result, product identity. Only after
 * that is it rendered and written to the documents folder.
 */
#include "host/commandes_formation.h"

#include <string>

#include "core/accounts/session.h"
#include "core/commun/base64.h"
#include "core/commun/texte.h"
#include "core/documents/titre_formation.h"
#include "core/modules/module.h"
#include "core/store/resultats_formation.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes_documents.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/identite.h"
#include "host/lan/api_wifi.h"

namespace korvan {
namespace {

// The identifier is used only when the full name is empty after rogner. With a blank name and the
// identifier "awa", the learner is "awa". Both the bridge and the Wi-Fi reply build the name here,
// so a learner is named the same way on either path.
std::string apprenantDe(std::string_view nomComplet, std::string_view identifiant) {
  const std::string_view nom = rogner(nomComplet);
  return std::string(nom.empty() ? rogner(identifiant) : nom);
}

// L'apprenant de la session ouverte ; mêmes refus que les autres commandes, sans droit exigé.
Resultat<std::string> apprenantSession(const Session& session) {
  // One reading of the state serves both tests and the name. The account is tested first because
  // it is dereferenced below, and so a missing account gives its own message even if the session
  // is also locked.
  const auto e = session.etat();
  if (!e.compte) return erreur(CodeErreur::NonAutorise, std::string(message::kSansSession));
  if (e.verrouille) return erreur(CodeErreur::NonAutorise, std::string(message::kSessionVerrouillee));
  return apprenantDe(e.compte->nom_complet, e.compte->identifiant);
}

// Called after the request is parsed, so the name and version on the title are the program's own,
// whatever the request held.
void poserIdentiteProduit(DemandeTitre& d) {
  d.nomApplication = std::string(kNomProduit);
  d.version = std::string(kVersion);
}

// A missing note, or one stored as text such as "16", reads as 0.0 instead of throwing.
double noteDe(const Json& r) {
  const auto n = r.find("note");
  return n != r.end() && n->is_number() ? n->get<double>() : 0.0;
}

// Sur le poste, le titre imprime ce que le cœur a gardé, pas ce que la page envoie : un
// certificat exige le résultat réussi de l'apprenant qui porte cette référence (module, note
// et dates en sont repris), le diplôme exige les cinq modules réussis.
Resultat<void> verifierTitre(BaseDonnees& base, std::string_view apprenant, DemandeTitre& d) {
  // The view received here points into d.apprenant, so this function must not assign that member
  // while it still uses the view.
  auto resultats = lireResultatsFormation(base, apprenant);
  if (!resultats) return resultats.err();
  if (d.type == TypeTitre::Certificat) {
    for (const auto& r : resultats.valeur()) {
      // A failed result with the right reference is skipped, not refused, so a later passing one
      // can still match.
      if (texteDuMembre(r, "reference") != d.reference || noteDe(r) < kSeuilReussite) continue;
      const ConfigModule* m = trouverModule(texteDuMembre(r, "module_id"));
      // The reference matched but its module is unknown: leaving the loop leads to the same
      // refusal as no match at all.
      if (m == nullptr) break;
      d.moduleNom = m->nom;
      d.note = noteDe(r);
      if (const auto date = texteDuMembre(r, "date_reussite"); !date.empty()) d.dateReussite = date;
      if (const auto date = texteDuMembre(r, "date_delivrance"); !date.empty()) d.dateDelivrance = date;
      return {};
    }
    return erreur(CodeErreur::Interdit, kMessageTitreNonAcquis);
  }
  // Counts modules, not results: the inner loop stops at the first pass, so two passes in one
  // module add 1. With four modules passed out of five, 4 differs from 5 and the diploma is
  // refused.
  std::size_t reussis = 0;
  for (const ConfigModule& m : modulesAtelier()) {
    for (const auto& r : resultats.valeur())
      if (texteDuMembre(r, "module_id") == m.id && noteDe(r) >= kSeuilReussite) {
        ++reussis;
        break;
      }
  }
  if (reussis != modulesAtelier().size()) return erreur(CodeErreur::Interdit, kMessageTitreNonAcquis);
  return {};
}

}  // namespace

void enregistrerCommandesFormation(TableCommandes& table, BaseDonnees& base, Session& session,
                                   const Plateforme& plateforme) {
  table.enregistrer({"lire_resultats_formation", {}, [&base, &session](const Json&) -> Resultat<Json> {
                       auto apprenant = apprenantSession(session);
                       if (!apprenant) return apprenant.err();
                       return lireResultatsFormation(base, apprenant.valeur());
                     }});

  table.enregistrer({"enregistrer_resultat_formation",
                     {{"moduleId", TypeArgument::Texte},
                      {"note", TypeArgument::Nombre},
                      {"aujourdhui", TypeArgument::Texte},
                      {"reference", TypeArgument::Texte}},
                     [&base, &session](const Json& a) -> Resultat<Json> {
                       auto apprenant = apprenantSession(session);
                       if (!apprenant) return apprenant.err();
                       // The arguments are read only once the session is accepted, so a locked
                       // session gets its own message even when the arguments are also wrong.
                       auto tentative = lireTentativeFormation(a);
                       if (!tentative) return tentative.err();
                       return enregistrerResultatFormation(base, apprenant.valeur(), tentative.valeur());
                     }});

  table.enregistrer({"enregistrer_titre_pdf", {{"demande", TypeArgument::Objet}},
                     [&base, &session, &plateforme](const Json& a) -> Resultat<Json> {
                       auto apprenant = apprenantSession(session);
                       if (!apprenant) return apprenant.err();
                       auto demande = lireDemandeTitre(a.at("demande"));
                       if (!demande) return demande.err();
                       DemandeTitre d = std::move(demande).valeur();
                       // Must come before verifierTitre, which looks up results under this name.
                       d.apprenant = apprenant.valeur();
                       if (auto acquis = verifierTitre(base, d.apprenant, d); !acquis) return acquis.err();
                       poserIdentiteProduit(d);
                       auto pdf = rendreTitrePdf(d);
                       if (!pdf) return pdf.err();
                       auto chemin = ecrireDansDocuments(plateforme, kDossierDocuments, nomFichierTitre(d), pdf->octets);
                       // Only the write failure becomes a normal reply with ok false; the refusals
                       // and rendering errors above end the command with an error.
                       if (!chemin)
                         return Json{{"ok", false},
                                     {"chemin", ""},
                                     {"message", "Échec d'enregistrement Windows : " + chemin.message()}};
                       return Json{{"ok", true},
                                   {"chemin", chemin.valeur()},
                                   {"message", "Fichier enregistré dans : " + chemin.valeur()}};
                     }});
}

ReponseHttp repondreTitreWifi(const Json& compte, const Json& corps) {
  auto demande = lireDemandeTitre(corps);
  if (!demande) return refusApi(400, demande.message());
  DemandeTitre d = std::move(demande).valeur();
  // The account arrives here as JSON rather than as a Session, so the name and identifier are read
  // as members and then follow the same fallback rule.
  d.apprenant = apprenantDe(texteDuMembre(compte, "nom_complet"), texteDuMembre(compte, "identifiant"));
  poserIdentiteProduit(d);
  return reponsePdfWifi(rendreTitrePdf(d));
}

}  // namespace korvan

#include "host/commandes/commandes_formation.h"

#include <string>

#include "core/accounts/session.h"
#include "core/commun/texte.h"
#include "core/documents/titre_formation.h"
#include "core/modules/module.h"
#include "core/store/resultats_formation.h"
#include "host/bridge/table_commandes.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/fichiers/fichier_ecrit.h"
#include "host/identite.h"

namespace korvan {
namespace {

// L'apprenant de la session ouverte ; mêmes refus que les autres commandes, sans droit exigé.
Resultat<std::string> apprenantSession(const Session& session) {
  auto compte = session.exigerOuverte();
  if (!compte) return compte.err();
  return nomApprenant(compte->nom_complet, compte->identifiant);
}

double noteDe(const Json& r) {
  const auto n = r.find("note");
  return n != r.end() && n->is_number() ? n->get<double>() : 0.0;
}

// Sur le poste, le titre imprime ce que le cœur a gardé, pas ce que la page envoie : un
// certificat exige le résultat réussi de l'apprenant qui porte cette référence (module, note
// et dates en sont repris), le diplôme exige les cinq modules réussis.
Resultat<void> verifierTitre(BaseDonnees& base, std::string_view apprenant, DemandeTitre& d) {
  auto resultats = lireResultatsFormation(base, apprenant);
  if (!resultats) return resultats.err();
  if (d.type == TypeTitre::Certificat) {
    for (const auto& r : resultats.valeur()) {
      if (texteDuMembre(r, "reference") != d.reference || noteDe(r) < kSeuilReussite) continue;
      const ConfigModule* m = trouverModule(texteDuMembre(r, "module_id"));
      if (m == nullptr) break;
      d.moduleNom = m->nom;
      d.note = noteDe(r);
      if (const auto date = texteDuMembre(r, "date_reussite"); !date.empty()) d.dateReussite = date;
      if (const auto date = texteDuMembre(r, "date_delivrance"); !date.empty()) d.dateDelivrance = date;
      return {};
    }
    return erreur(CodeErreur::Interdit, kMessageTitreNonAcquis);
  }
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
                       d.apprenant = apprenant.valeur();
                       if (auto acquis = verifierTitre(base, d.apprenant, d); !acquis) return acquis.err();
                       d.nomApplication = std::string(kNomProduit);
                       d.version = std::string(kVersion);
                       auto pdf = rendreTitrePdf(d);
                       if (!pdf) return pdf.err();
                       return reponseFichierEcrit(
                           ecrireDansDocuments(plateforme, kDossierDocuments, nomFichierTitre(d), pdf->octets));
                     }});
}

}  // namespace korvan

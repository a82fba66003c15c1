#include "host/commandes/commandes_documents.h"

#include <string>

#include "core/accounts/session.h"
#include "core/commun/base64.h"
#include "core/commun/texte.h"
#include "core/documents/rendu_pdf.h"
#include "host/bridge/table_commandes.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/fichiers/fichier_ecrit.h"

namespace korvan {
namespace {

std::string avecExtensionPdf(std::string nom) {
  if (!minusculesAscii(nom).ends_with(".pdf")) nom += ".pdf";
  return nom;
}

}  // namespace

void enregistrerCommandesDocuments(TableCommandes& table, Session& session, const Plateforme& plateforme) {
  table.enregistrer({"enregistrer_document_pdf",
                     {{"demande", TypeArgument::Objet},
                      {"nomFichier", TypeArgument::Texte},
                      {"ouvrirApres", TypeArgument::Booleen, false}},
                     [&session, &plateforme](const Json& a) -> Resultat<Json> {
                       if (auto ouverte = session.exigerOuverte(); !ouverte) return ouverte.err();
                       auto pdf = rendreDemandePdf(a.at("demande"));
                       if (!pdf) return pdf.err();
                       const auto ouvrir = a.find("ouvrirApres");
                       const bool ouvrirApres = ouvrir != a.end() && ouvrir->is_boolean() && ouvrir->get<bool>();
                       return reponseFichierEcrit(enregistrerOctetsLocal(
                           plateforme, kDossierDocuments, avecExtensionPdf(a.at("nomFichier").get<std::string>()),
                           pdf->octets, ouvrirApres));
                     }});

  table.enregistrer({"rendre_document_pdf", {{"demande", TypeArgument::Objet}},
                     [&session](const Json& a) -> Resultat<Json> {
                       if (auto ouverte = session.exigerOuverte(); !ouverte) return ouverte.err();
                       auto pdf = rendreDemandePdf(a.at("demande"));
                       if (!pdf) return pdf.err();
                       return Json{{"base64", encoderBase64(pdf->octets)}};
                     }});
}

}  // namespace korvan

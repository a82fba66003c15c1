/*
 * Renders document requests to PDF and delivers them in three ways: written to disk, returned as
 * base64 over the bridge, or sent as an HTTP response on the local network. The two bridge
 * commands check the session themselves, while the network route receives the account from its
 * caller. A request the renderer refuses comes back as a command error on the bridge and as an
 * HTTP refusal on the network.
 */
#include "host/commandes_documents.h"

#include <string>

#include "core/accounts/session.h"
#include "core/commun/base64.h"
#include "core/commun/texte.h"
#include "core/documents/rendu_pdf.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes_formation.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/lan/api_wifi.h"

namespace korvan {
namespace {

// Mêmes refus, dans le même ordre, que les commandes du magasin.
Resultat<void> sessionOuverte(const Session& session) {
  // A single snapshot serves both tests, so they judge the same state even if the session changes
  // meanwhile.
  const auto e = session.etat();
  if (!e.compte) return erreur(CodeErreur::NonAutorise, std::string(message::kSansSession));
  if (e.verrouille) return erreur(CodeErreur::NonAutorise, std::string(message::kSessionVerrouillee));
  return {};
}

// The lower-case copy is used only for the test, so the name keeps its own case: "Devis.PDF" is
// unchanged, "devis" becomes "devis.pdf", and an empty name becomes ".pdf".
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
                       if (auto ouverte = sessionOuverte(session); !ouverte) return ouverte.err();
                       auto pdf = rendreDemandePdf(a.at("demande"));
                       if (!pdf) return pdf.err();
                       const auto ouvrir = a.find("ouvrirApres");
                       // The argument is optional: when it is absent or not a boolean the file is
                       // not opened. The type test must precede get<bool>, which throws on another
                       // type.
                       const bool ouvrirApres = ouvrir != a.end() && ouvrir->is_boolean() && ouvrir->get<bool>();
                       // The content is passed as base64 because that is the form
                       // enregistrerFichierLocal takes; the encoding stays inside the host.
                       auto chemin = enregistrerFichierLocal(plateforme, kDossierDocuments,
                                                             avecExtensionPdf(a.at("nomFichier").get<std::string>()),
                                                             encoderBase64(pdf->octets), ouvrirApres);
                       // A failed write is still a successful command whose ok is false, so the
                       // caller must read ok and not rely on the absence of an error.
                       if (!chemin)
                         return Json{{"ok", false},
                                     {"chemin", ""},
                                     {"message", "Échec d'enregistrement Windows : " + chemin.message()}};
                       return Json{{"ok", true},
                                   {"chemin", chemin.valeur()},
                                   {"message", "Fichier enregistré dans : " + chemin.valeur()}};
                     }});

  table.enregistrer({"rendre_document_pdf", {{"demande", TypeArgument::Objet}},
                     [&session](const Json& a) -> Resultat<Json> {
                       if (auto ouverte = sessionOuverte(session); !ouverte) return ouverte.err();
                       auto pdf = rendreDemandePdf(a.at("demande"));
                       if (!pdf) return pdf.err();
                       return Json{{"base64", encoderBase64(pdf->octets)}};
                     }});
}

ReponseHttp repondreDocumentWifi(const Json& compte, const RequeteHttp& requete) {
  // Même lecture bornée que les autres routes ; un corps qui n'est pas du JSON (lu comme un
  // objet vide) ne décrit aucun document : 400 plutôt qu'une page blanche.
  auto demande = lireCorpsApiWifi(requete.corps);
  if (!demande) return refusApi(400, demande.message());
  if (!demande->is_object() || demande->empty()) return refusApi(400, kMessageDemandeInvalide);
  // Discriminant : "genre" absent ou "a4" pour un document A4, "titre" pour un titre de formation.
  const std::string genre = texteDuMembre(demande.valeur(), "genre");
  // Only this branch uses the account; an A4 document is rendered from the request alone.
  if (genre == "titre") return repondreTitreWifi(compte, demande.valeur());
  // contains separates a missing genre, which means A4, from one that is present but unknown:
  // {"genre":"facture"} gets a 400, while a request without the member goes on to the renderer.
  if (demande->contains("genre") && genre != "a4") return refusApi(400, kMessageDemandeInvalide);
  return reponsePdfWifi(rendreDemandePdf(demande.valeur()));
}

// Takes the result by value so that the PDF bytes can be moved into the response body rather than
// copied.
ReponseHttp reponsePdfWifi(Resultat<DocumentPdf> pdf) {
  // The status follows the error code of the refusal, so a new code returned by the renderer must
  // be handled by statutHttp.
  if (!pdf) return refusApi(statutHttp(pdf.err().code), pdf.message());
  ReponseHttp r;
  r.statut = 200;
  r.typeContenu = "application/pdf";
  r.corps = std::move(pdf->octets);
  return r;
}

}  // namespace korvan

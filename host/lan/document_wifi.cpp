#include "host/lan/document_wifi.h"

#include <chrono>
#include <string>
#include <utility>

#include "core/documents/moteur_texte.h"
#include "core/documents/titre_formation.h"
#include "host/identite.h"
#include "host/lan/api_wifi.h"

namespace korvan {
namespace {

// Octets de texte d'une demande, data URL des images mises à part ; s'arrête dès la borne.
std::size_t texteDeLaDemande(const Json& v, std::size_t deja = 0) {
  if (deja > kTexteDocumentWifiMax) return deja;
  if (v.is_string()) {
    const auto& t = v.get_ref<const std::string&>();
    return t.rfind("data:", 0) == 0 ? deja : deja + t.size();
  }
  if (v.is_structured())
    for (const auto& e : v) {
      deja = texteDeLaDemande(e, deja);
      if (deja > kTexteDocumentWifiMax) break;
    }
  return deja;
}

// L'apprenant est le compte de la session de l'appareil : le titre ne vérifie pas les résultats
// (ils vivent sur l'appareil), mais ne porte jamais un autre nom que le sien.
ReponseHttp repondreTitreWifi(const Json& compte, const Json& corps) {
  auto demande = lireDemandeTitre(corps);
  if (!demande) return refusApi(400, demande.message());
  DemandeTitre d = std::move(demande).valeur();
  d.apprenant = nomApprenant(texteDuMembre(compte, "nom_complet"), texteDuMembre(compte, "identifiant"));
  d.nomApplication = std::string(kNomProduit);
  d.version = std::string(kVersion);
  return reponsePdfWifi(rendreTitrePdf(d));
}

}  // namespace

ReponseHttp repondreDocumentWifi(const Json& compte, const RequeteHttp& requete) {
  // Même lecture bornée que les autres routes ; un corps qui n'est pas du JSON (lu comme un
  // objet vide) ne décrit aucun document : 400 plutôt qu'une page blanche.
  auto demande = lireCorpsApiWifi(requete.corps);
  if (!demande) return refusApi(400, demande.message());
  if (!demande->is_object() || demande->empty()) return refusApi(400, kMessageDemandeInvalide);
  if (texteDeLaDemande(demande.valeur()) > kTexteDocumentWifiMax)
    return refusApi(400, "Document trop volumineux pour être préparé depuis un appareil collaborateur : au plus " +
                             std::to_string(kTexteDocumentWifiMax / 1024) +
                             " Kio de texte. Filtrez la liste ou imprimez-le depuis le poste.");
  const VoieRenduDuFil voie(VoieRendu::Collaborateurs);
  // Attente de la voie comprise : un rendu qui n'a pas commencé à temps finit d'autant plus tôt.
  const auto fin = std::chrono::steady_clock::now() + kDelaiRenduDocumentWifi;
  const LimiteRenduDuFil limite([fin] { return std::chrono::steady_clock::now() > fin; });
  const std::string genre = texteDuMembre(demande.valeur(), "genre");
  if (genre == "titre") return repondreTitreWifi(compte, demande.valeur());
  if (demande->contains("genre") && genre != "a4") return refusApi(400, kMessageDemandeInvalide);
  return reponsePdfWifi(rendreDemandePdf(demande.valeur()));
}

ReponseHttp reponsePdfWifi(Resultat<DocumentPdf> pdf) {
  if (!pdf) return refusApi(statutHttp(pdf.err().code), pdf.message());
  ReponseHttp r;
  r.statut = 200;
  r.typeContenu = "application/pdf";
  r.corps = std::move(pdf->octets);
  return r;
}

}  // namespace korvan

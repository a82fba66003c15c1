// Route POST /api/wifi/document : documents A4 et titres de formation rendus pour un appareil
// collaborateur, par le même rendu que les commandes du pont (core/documents).
#pragma once

#include <chrono>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/documents/rendu_pdf.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"

namespace korvan {

// Texte d'une demande venue d'un appareil (images mises à part) : au-delà, la mise en page
// coûterait des dizaines de secondes pour un document que personne ne lira.
inline constexpr std::size_t kTexteDocumentWifiMax = 256u * 1024u;
// Temps d'un rendu pour un appareil (attente de la voie des collaborateurs comprise) : au-delà,
// 400 avec kMessageRenduTropLong (core/documents/moteur_texte.h).
inline constexpr std::chrono::seconds kDelaiRenduDocumentWifi{10};

// Appelée authentifiée et hors du verrou du serveur : le corps est la demande (JSON borné comme
// toute requête de l'API), distinguée par son membre "genre" : absent ou "a4", une
// `DemandeDocumentA4` ; "titre", une `DemandeTitre` (certificat ou diplôme de formation, au nom
// du compte de `compte`, la vue publique du compte de la session, jamais de l'apprenant envoyé) ;
// toute autre valeur est refusée. 200 application/pdf, ou {"ok": false, "erreur": message} avec
// 400 (corps illisible, demande refusée, plus de kTexteDocumentWifiMax octets de texte). Le rendu
// passe par la voie des collaborateurs (core/documents/moteur_texte.h) : les documents du poste
// n'attendent jamais derrière.
ReponseHttp repondreDocumentWifi(const Json& compte, const RequeteHttp& requete);

// Le PDF rendu (200, application/pdf), ou le refus du rendu avec son statut et son message.
ReponseHttp reponsePdfWifi(Resultat<DocumentPdf> pdf);

}  // namespace korvan

// Commandes du pont pour les documents PDF, et le rendu de la route du réseau local
// POST /api/wifi/document. Les trois passent par le même rendu (core/documents).
//
//   enregistrer_document_pdf {demande: objet, nomFichier: texte, ouvrirApres?: booléen}
//     → {ok, chemin, message} : rend la demande et l'écrit dans <Documents>/KORVAN Tavelor/
//       (".pdf" ajouté quand le nom ne finit pas ainsi) ; les octets ne traversent jamais le
//       pont. message : « Fichier enregistré dans : <chemin> » ou « Échec d'enregistrement
//       Windows : <erreur> » (ok false). Une demande refusée par le rendu est une erreur de la
//       commande (l'interface affiche « Erreur export PDF : <erreur> »).
//   rendre_document_pdf {demande: objet} → {base64} (partage, aperçu).
// Les deux exigent une session ouverte (ni sans compte, ni verrouillée).
//
// Fils : appelées depuis les fils du pont ; les rendus sont sérialisés par le moteur de texte,
// les autres commandes ne les attendent jamais.
#pragma once

#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/documents/rendu_pdf.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"

namespace korvan {

class Plateforme;
class Session;
class TableCommandes;

inline constexpr std::string_view kDossierDocuments = "KORVAN Tavelor";

// `session` et `plateforme` doivent survivre à la table.
void enregistrerCommandesDocuments(TableCommandes& table, Session& session, const Plateforme& plateforme);

// Route du réseau local, appelée authentifiée et hors du verrou du serveur : le corps est la
// demande (JSON borné comme toute requête de l'API), distinguée par son membre "genre" :
// absent ou "a4", une `DemandeDocumentA4` ; "titre", une `DemandeTitre` (certificat ou diplôme
// de formation, au nom du compte de `compte`, la vue publique du compte de la session ; voir
// commandes_formation.h) ; toute autre valeur est refusée. 200 application/pdf, ou
// {"ok": false, "erreur": message} avec 400 (corps illisible, demande refusée).
ReponseHttp repondreDocumentWifi(const Json& compte, const RequeteHttp& requete);

// Réponse de la route des documents : le PDF rendu (200, application/pdf), ou le refus du rendu
// avec son statut et son message.
ReponseHttp reponsePdfWifi(Resultat<DocumentPdf> pdf);

}  // namespace korvan

// Commandes du pont pour les documents PDF, par le rendu de core/documents (le même que la
// route du réseau local, host/lan/document_wifi.h).
//
//   enregistrer_document_pdf {demande: objet, nomFichier: texte, ouvrirApres?: booléen}
//     → {ok, chemin, message} : rend la demande et écrit ses octets dans
//       <Documents>/KORVAN Tavelor/ (".pdf" ajouté quand le nom ne finit pas ainsi) ; les
//       octets ne traversent jamais le pont. message : réponse commune « fichier écrit »
//       (host/fichiers/fichier_ecrit.h). Une demande refusée par le rendu est une erreur de la
//       commande (l'interface affiche « Erreur export PDF : <erreur> »).
//   rendre_document_pdf {demande: objet} → {base64} (partage, aperçu).
// Les deux exigent une session ouverte (ni sans compte, ni verrouillée).
//
// Fils : appelées depuis les fils du pont ; les rendus sont sérialisés par le moteur de texte,
// les autres commandes ne les attendent jamais.
#pragma once

namespace korvan {

class Plateforme;
class Session;
class TableCommandes;

// `session` et `plateforme` doivent survivre à la table.
void enregistrerCommandesDocuments(TableCommandes& table, Session& session, const Plateforme& plateforme);

}  // namespace korvan

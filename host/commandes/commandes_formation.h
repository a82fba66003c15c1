// Commandes du pont de la formation, ouvertes à tout compte dont la session est ouverte
// (« lecteur » compris) : l'apprenant est toujours celui de la session (`nom_complet`, sinon
// l'identifiant), jamais un argument. Aucune n'écrit au journal.
//
//   lire_resultats_formation {} → [résultat…] de l'apprenant de la session.
//   enregistrer_resultat_formation {moduleId, note, aujourdhui, reference} → le résultat
//     stocké (meilleure note, référence et dates gardées : core/store/resultats_formation.h).
//   enregistrer_titre_pdf {demande: DemandeTitre} → {ok, chemin, message} : rend le certificat
//     ou le diplôme acquis (certificat : le résultat réussi de l'apprenant qui porte la
//     référence demandée, dont le module, la note et les dates sont repris ; diplôme : les cinq
//     modules réussis ; sinon kMessageTitreNonAcquis) et l'écrit dans <Documents>/KORVAN Tavelor/ sous
//     « Certificat-KORVAN-<référence>.pdf » ou « Diplome-KORVAN-<référence>.pdf », sans l'ouvrir.
//     Une demande refusée est une erreur de la commande ; la réponse est la réponse commune
//     « fichier écrit » (host/fichiers/fichier_ecrit.h).
//
// La route du réseau local rend les titres des appareils collaborateurs (host/lan/document_wifi.h).
//
// Fils : appelées depuis les fils du pont ; la base se protège elle-même, les rendus sont
// sérialisés par le moteur de texte.
#pragma once

namespace korvan {

inline constexpr const char* kMessageTitreNonAcquis = "Titre non acquis : évaluation réussie (14/20) requise.";

class BaseDonnees;
class Plateforme;
class Session;
class TableCommandes;

// `base`, `session` et `plateforme` doivent survivre à la table.
void enregistrerCommandesFormation(TableCommandes& table, BaseDonnees& base, Session& session,
                                   const Plateforme& plateforme);

}  // namespace korvan

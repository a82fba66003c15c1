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
//     Une demande refusée est une erreur de la commande ; un échec d'écriture revient comme
//     {ok: false, message: « Échec d'enregistrement Windows : … »}.
//
// Et le rendu d'un titre pour la route POST /api/wifi/document (genre "titre").
//
// Fils : appelées depuis les fils du pont ; la base se protège elle-même, les rendus sont
// sérialisés par le moteur de texte.
#pragma once

#include "core/commun/json.h"
#include "host/http/reponse.h"

namespace korvan {

inline constexpr const char* kMessageTitreNonAcquis = "Titre non acquis : évaluation réussie (14/20) requise.";

class BaseDonnees;
class Plateforme;
class Session;
class TableCommandes;

// `base`, `session` et `plateforme` doivent survivre à la table.
void enregistrerCommandesFormation(TableCommandes& table, BaseDonnees& base, Session& session,
                                   const Plateforme& plateforme);

// Titre demandé par un appareil collaborateur : `compte` est la vue publique du compte de la
// session (l'apprenant en vient), `demande` le corps déjà lu. 200 application/pdf, ou
// {"ok": false, "erreur": message} avec 400.
ReponseHttp repondreTitreWifi(const Json& compte, const Json& demande);

}  // namespace korvan

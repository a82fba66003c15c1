// Commandes du pont pour les comptes et la session du poste : état de démarrage, pays,
// comptes (vue publique), création du Propriétaire, déverrouillage, verrouillage, structure.
// Le contrat (arguments, résultats, messages) est tenu dans core/accounts/README.md.
//
// Fournit aussi le résolveur des commandes du magasin : l'auteur vient de la session, jamais
// de l'appelant, et les droits du rôle sont vérifiés avant toute exécution.
//
// Fils : les commandes peuvent être appelées depuis plusieurs fils ; la Session et la base
// se protègent elles-mêmes.
#pragma once

#include "host/commandes/commandes_store.h"

namespace korvan {

class Session;
class TableCommandes;

// Inscrit etat_demarrage, liste_pays, liste_comptes, session_courante, creer_proprietaire,
// deverrouiller, verrouiller, lire_structure (ouvertes même verrouillé : les écrans de démarrage
// et de déverrouillage s'en servent), enregistrer_structure et changer_nom_complet (gardées). `session` doit survivre
// à la table.
void enregistrerCommandesComptes(TableCommandes& table, Session& session);

// Résolveur à passer à enregistrerCommandesStore : toute commande du magasin exige une session
// ouverte (ni verrouillée, ni sans compte), lectures et compteurs compris ; écriture,
// suppression, exemples et journal exigent en plus le droit du rôle ; une commande non classée
// est refusée. `session` doit survivre à la table.
ResolveurAuteur resolveurAuteurSession(Session& session);

}  // namespace korvan

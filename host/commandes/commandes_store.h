// Commandes du pont pour le magasin : lecture d'une table de module (mode normal ou
// formation), enregistrement et suppression de fiches, compteurs de l'accueil, exemples,
// journal d'audit. Chaque commande répond un JSON ou un texte d'erreur français.
//
// Avant chaque commande, un résolveur dit au nom de qui elle agit, ou la refuse sans rien
// exécuter. Dans le programme c'est celui de la session (resolveurAuteurSession) : l'auteur des
// entrées du journal vient d'elle, jamais de l'appelant ; aucune commande ne prend d'argument
// `auteur` (un tel membre envoyé est ignoré).
//
// Fils : les commandes peuvent être appelées depuis plusieurs fils ; la base se protège
// elle-même et le résolveur doit être sûr entre fils.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class BaseDonnees;
class TableCommandes;

// Reçoit le nom de la commande et ses arguments ; renvoie l'identifiant de l'auteur, ou une
// erreur qui refuse la commande sans rien exécuter.
using ResolveurAuteur = std::function<Resultat<std::string>(std::string_view commande, const Json& args)>;

// Inscrit lire_table_module, enregistrer_fiche, enregistrer_fiches, supprimer_fiches,
// compteurs_accueil, generer_exemples, effacer_exemples, lire_journal_recent et
// verifier_journal, toutes soumises à `resoudreAuteur` (obligatoire, lectures comprises).
// `base` doit survivre à la table.
void enregistrerCommandesStore(TableCommandes& table, BaseDonnees& base, ResolveurAuteur resoudreAuteur);

}  // namespace korvan

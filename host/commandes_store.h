// Commandes du pont pour le magasin : lecture d'une table de module (mode normal ou
// formation), enregistrement et suppression de fiches, compteurs de l'accueil, exemples,
// journal d'audit. Chaque commande répond un JSON ou un texte d'erreur français.
//
// Avant chaque commande, un résolveur dit au nom de qui elle agit, ou la refuse. Aujourd'hui
// il lit l'argument facultatif `auteur` ; la session le remplacera (auteur pris de la session,
// jamais de l'appelant, et droits du rôle vérifiés) sans changer la forme des commandes.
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

inline constexpr std::string_view kAuteurParDefaut = "proprietaire";

// Reçoit le nom de la commande et ses arguments ; renvoie l'identifiant de l'auteur, ou une
// erreur qui refuse la commande sans rien exécuter.
using ResolveurAuteur = std::function<Resultat<std::string>(std::string_view commande, const Json& args)>;

// Résolveur provisoire : l'argument `auteur` quand c'est un texte non vide, sinon "proprietaire".
Resultat<std::string> auteurDesArguments(std::string_view commande, const Json& args);

// Inscrit lire_table_module, enregistrer_fiche, supprimer_fiches, compteurs_accueil,
// generer_exemples, effacer_exemples, lire_journal_recent et verifier_journal. `base` doit
// survivre à la table.
void enregistrerCommandesStore(TableCommandes& table, BaseDonnees& base,
                               ResolveurAuteur resoudreAuteur = auteurDesArguments);

}  // namespace korvan

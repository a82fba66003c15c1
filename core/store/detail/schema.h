// Schéma de la base : les tables du magasin, leur clé primaire et leurs index secondaires
// (index d'expression sur le JSON de la fiche). Les tables de modules et leurs index sont
// tirés des définitions de modules, jamais recopiés ici. Données constantes : sûr entre fils.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvan {
struct ConfigModule;
}

namespace korvan::detail {

// Colonne du texte JSON dans chaque table ; la clé primaire a le nom de son champ.
inline constexpr std::string_view kColonneDonnees = "donnees";

struct DefinitionTable {
  std::string nom;
  std::string clePrimaire;          // "id" ou "cle"
  std::vector<std::string> index;   // champs des index secondaires, dans l'ordre
  const ConfigModule* module = nullptr;  // non nul pour une table de module
};

// Tables du schéma version 1 : comptes, parametres, journal, meta, formation, puis une
// table par module dans l'ordre des modules. Lève std::logic_error si une définition de
// module porte un nom qui n'est pas un identifiant simple (minuscules, chiffres, « _ »).
const std::vector<DefinitionTable>& tablesDuSchema();
const DefinitionTable* trouverTable(std::string_view nom);

// Expression d'index/de tri pour un champ : json_extract(donnees, '$.<champ>'). Le texte doit
// être identique partout pour que SQLite reconnaisse l'index.
std::string expressionChamp(std::string_view champ);

// Clé de l'ordre des listes d'un module : `modifie_le` en texte (absent ou d'un autre type :
// texte vide). Chaque table de module a un index décroissant sur cette expression
// (idx_<table>_modifie_le), qui sert la liste dans son ordre sans la trier et la lit par pages.
std::string expressionCleModification();

// Instructions de création (tables et index), toutes « IF NOT EXISTS ».
std::vector<std::string> instructionsCreation();

bool identifiantSimple(std::string_view nom);

}  // namespace korvan::detail

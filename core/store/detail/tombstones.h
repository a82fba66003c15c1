// Règles pures de la liste des tombstones : lecture défensive et fusion ordonnée bornée.
// Sans état : sûr entre fils.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/commun/json.h"

namespace korvan::detail {

// Texte d'un membre : la chaîne elle-même, "" pour absent ou null, sinon son texte JSON.
std::string texteDe(const Json& valeur);
std::string texteMembre(const Json& objet, const char* cle);

// Une valeur qui n'est pas une liste compte pour vide ; seuls les objets en sont gardés.
std::vector<Json> listeTombstones(const Json& valeur);

// Pose chaque entrant dans la liste, clé (table, id) : une clé existante garde sa place et
// prend les nouvelles valeurs, une nouvelle va à la fin ; une clé répétée dans `stockes` est
// fondue de même. Ne garde que les `max` derniers.
std::vector<Json> fusionnerTombstones(const std::vector<Json>& stockes, const std::vector<Json>& entrants,
                                      std::size_t max);

}  // namespace korvan::detail

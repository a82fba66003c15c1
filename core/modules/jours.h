// Dates métier JJ/MM/AAAA comptées en jours (jour 0 = 01/01/1970), pour les échéances et les
// mois des tableaux de bord. Même règle en TypeScript (ui/src/shared/modules/jours.ts), tenue
// égale par modules/vecteurs-accueil.json. Fonctions pures : sûres entre fils.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvan {

// Jour d'une date JJ/MM/AAAA existante (années 1900 à 2100), espaces autour admis ; sinon rien
// (31/02, 00/01, autre forme).
std::optional<std::int64_t> jourDeDate(std::string_view texte);

// Mois d'un jour, compté depuis janvier de l'an 0 (année × 12 + mois − 1).
std::int64_t moisDeJour(std::int64_t jour);

}  // namespace korvan

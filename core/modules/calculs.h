// Calculs nommés des champs de type « calcule ». Chaque nom est implémenté ici et une fois en
// TypeScript (ui/src/shared/modules/calculs.ts) ; la table de vecteurs partagée les tient
// égaux. Fonctions pures : sûres depuis n'importe quel fil.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/commun/json.h"

namespace korvan {

// Noms reconnus : "total_commande", "reste_a_payer", "marge_unitaire", "valeur_stock".
const std::vector<std::string_view>& nomsCalculs();
bool calculConnu(std::string_view nom);

// Résultat normalisé (non fini → 0, jamais -0) du calcul `nom` sur la fiche ; nullopt pour un
// nom inconnu. Les opérandes passent par versNombre (absent, vide ou non numérique : 0).
std::optional<double> calculerNomme(std::string_view nom, const Json& fiche);

}  // namespace korvan

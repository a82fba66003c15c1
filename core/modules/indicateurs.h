// Évaluation des indicateurs d'un module sur une liste de fiches : somme d'un champ (hors
// statut exactement « Annulée »), compte par statut, compte. Même règle en TypeScript
// (ui/src/shared/modules/indicateurs.ts). Fonctions pures : sûres depuis n'importe quel fil.
#pragma once

#include <span>
#include <vector>

#include "core/commun/json.h"
#include "core/modules/module.h"

namespace korvan {

// Statut qu'un import CSV peut poser et que les sommes ignorent (comparaison exacte).
inline constexpr std::string_view kStatutAnnule = "Annulée";

// Valeur d'un indicateur ; le statut d'une fiche est lu sous la clé du champ statut du module.
double evaluerIndicateur(const ConfigModule& module, const Indicateur& indicateur, std::span<const Json> fiches);

// Valeurs de tous les indicateurs du module, dans leur ordre.
std::vector<double> evaluerIndicateurs(const ConfigModule& module, std::span<const Json> fiches);

}  // namespace korvan

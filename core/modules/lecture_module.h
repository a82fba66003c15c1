// Lecture et vérification d'une définition de module écrite en JSON (format décrit dans
// modules/README.md). Une définition fautive est refusée avec un message qui nomme le module
// et la clé en cause, plutôt que de laisser le moteur générique rencontrer une incohérence
// plus tard. Fonctions pures : sûres depuis n'importe quel fil.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/commun/resultat.h"
#include "core/modules/module.h"

namespace korvan {

Resultat<ConfigModule> lireModule(std::string_view texte);

// Lit toutes les définitions dans l'ordre donné ; les `id` et les `table` doivent être uniques.
Resultat<std::vector<ConfigModule>> lireModules(std::span<const std::string_view> textes);

}  // namespace korvan

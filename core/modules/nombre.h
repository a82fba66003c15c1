// Conversion numérique des opérandes des calculs et des indicateurs. La même règle existe en
// TypeScript (ui/src/shared/modules/nombre.ts) ; la table de vecteurs partagée les tient égales.
// Fonctions pures : sûres depuis n'importe quel fil.
#pragma once

#include <string_view>

#include "core/commun/json.h"

namespace korvan {

// Valeur numérique d'un champ : un nombre JSON fini tel quel ; un texte qui, une fois les
// blancs ASCII retirés aux deux bouts, est un décimal ([+-], chiffres, point, exposant) ;
// tout le reste (absent, null, vide, lettres, « 1 500 », virgule, booléen, liste, objet,
// dépassement de capacité) vaut 0.
double versNombre(const Json& valeur);

// Valeur numérique de `fiche[cle]`, 0 quand la fiche n'est pas un objet ou n'a pas la clé.
double versNombre(const Json& fiche, std::string_view cle);

// Ramène un résultat à une valeur stockable : non fini → 0, -0 → 0.
double nombreNormalise(double x);

// Nombre JSON d'un résultat normalisé : entier quand la valeur est entière et exacte en double
// (|x| ≤ 2^53), pour s'écrire « 340000 » comme en JavaScript ; décimal sinon.
Json nombreJson(double x);

}  // namespace korvan

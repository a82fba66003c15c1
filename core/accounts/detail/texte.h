// Outils de texte des comptes, alignés sur ce que fait l'interface : rognage des espaces à la
// manière de String.prototype.trim, minuscules pour comparer des identifiants, longueur en
// unités UTF-16. Fonctions pures, sûres entre fils.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan::detail {

// Retire aux deux bouts les espaces et fins de ligne Unicode (ASCII, U+00A0, U+1680,
// U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF).
std::string rognerEspaces(std::string_view texte);

// Minuscules des lettres ASCII, latines (Latin-1, Latin étendu A), grecques et cyrilliques ;
// tout autre caractère, et tout octet UTF-8 invalide, est recopié tel quel.
std::string enMinuscules(std::string_view texte);

// Nombre d'unités UTF-16 : 2 pour un caractère hors du plan de base, 1 sinon ; un octet
// invalide compte pour un caractère de remplacement.
std::size_t longueurUtf16(std::string_view texte);

}  // namespace korvan::detail

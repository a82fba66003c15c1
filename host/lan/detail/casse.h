// Minuscules Unicode simples (un point de code pour un point de code) d'un texte UTF-8, pour
// comparer les identifiants sans égard à la casse. Sûr entre fils.
#pragma once

#include <string>
#include <string_view>

namespace korvan::detail {

std::string minusculesUnicode(std::string_view texte);

}  // namespace korvan::detail

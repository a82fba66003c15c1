// Encodage UTF-8 d'un point de code, partagé par les outils de texte du projet (comptes,
// couche HTTP, réseau local). Le point de code doit être valide (≤ U+10FFFF, hors demi-paires).
#pragma once

#include <string>

namespace korvan {

void ajouterUtf8(std::string& sortie, char32_t c);

}  // namespace korvan

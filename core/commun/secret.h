// Comparaison de secrets (empreintes, jetons de session, jeton du mode « serve ») sans arrêt à
// la première différence, pour que la durée ne dise pas combien d'octets sont justes.
// Sûr entre fils.
#pragma once

#include <string_view>

namespace korvan {

// Vrai si les deux textes ont la même longueur et les mêmes octets. La longueur n'est pas
// secrète (empreintes et jetons ont une longueur fixe) : des longueurs différentes rendent
// faux aussitôt ; à longueur égale, CRYPTO_memcmp d'OpenSSL lit tout.
bool egalTempsConstant(std::string_view a, std::string_view b) noexcept;

}  // namespace korvan

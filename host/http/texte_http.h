// Outils de texte propres à la couche HTTP : décodage « pour cent » des chemins et lecture
// d'un entier décimal d'en-tête. UTF-8, rognage et minuscules sont ceux de core/commun.
// Fonctions pures, sans état : utilisables depuis n'importe quel fil.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvan {

// « + » devient une espace, « %XX » (deux chiffres hexadécimaux) l'octet XX, tout autre « % »
// reste tel quel ; les octets obtenus sont relus en UTF-8 avec remplacement.
std::string decoderPourcent(std::string_view texte);

// Nombre décimal non signé, un « + » initial admis ; tout autre texte (vide, signe « - »,
// caractère non chiffre, dépassement de 64 bits) ne donne rien.
std::optional<unsigned long long> lireEntierNonSigne(std::string_view texte) noexcept;

}  // namespace korvan

// Outils de texte de la couche HTTP : décodage UTF-8 avec remplacement, rognage des blancs,
// décodage « pour cent » des chemins, minuscules ASCII des noms d'en-tête.
// Fonctions pures, sans état : utilisables depuis n'importe quel fil.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvan {

// Lit des octets comme de l'UTF-8 ; chaque sous-suite invalide maximale devient U+FFFD.
// Le résultat est toujours de l'UTF-8 valide.
std::string utf8AvecRemplacement(std::string_view octets);

// Retire les blancs Unicode (propriété White_Space) en tête et en fin d'un texte UTF-8 valide.
std::string_view rogner(std::string_view texte);

// Blanc Unicode au sens de la propriété White_Space.
bool estBlancUnicode(char32_t c) noexcept;

// Décode le point de code UTF-8 valide qui commence en `pos` ; avance `pos`.
// Sur un octet invalide, renvoie U+FFFD et avance d'un octet.
char32_t lireCodePoint(std::string_view texte, std::size_t& pos) noexcept;

// « + » devient une espace, « %XX » (deux chiffres hexadécimaux) l'octet XX, tout autre « % »
// reste tel quel ; les octets obtenus sont relus en UTF-8 avec remplacement.
std::string decoderPourcent(std::string_view texte);

std::string minusculesAscii(std::string_view texte);

// Nombre décimal non signé, un « + » initial admis ; tout autre texte (vide, signe « - »,
// caractère non chiffre, dépassement de 64 bits) ne donne rien.
std::optional<unsigned long long> lireEntierNonSigne(std::string_view texte) noexcept;

}  // namespace korvan

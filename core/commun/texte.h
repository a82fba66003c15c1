// Règles de texte du projet, une seule fois : rognage des espaces et minuscules, alignés sur
// ce que fait l'interface (String.prototype.trim et toLowerCase du navigateur), et leur
// composition pour les identifiants de compte. Une règle en double finirait par diverger
// entre le déverrouillage du poste et la connexion du réseau local.
// Fonctions pures, sûres entre fils.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

// Espace au sens de trim : blancs et fins de ligne Unicode (tabulation, LF, VT, FF, CR,
// espace, U+00A0, U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF).
// U+0085 n'en est pas : le navigateur le garde aussi.
bool estEspace(char32_t c) noexcept;

// Retire ces espaces aux deux bouts ; l'intérieur et tout octet UTF-8 invalide restent.
std::string_view rogner(std::string_view texte) noexcept;

// Minuscules Unicode complètes comme toLowerCase : un caractère peut en donner plusieurs
// (« İ » → « i̇ ») et Σ devient ς en fin de mot. Les octets UTF-8 invalides sont recopiés.
std::string minuscules(std::string_view texte);

// Minuscules des seules lettres ASCII (noms d'en-tête HTTP, extensions de fichier), sans
// égard à la locale. En ligne : l'empaqueteur de ressources s'en sert sans lier le reste.
inline std::string minusculesAscii(std::string_view texte) {
  std::string s(texte);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Forme de comparaison d'un identifiant saisi : rogné puis en minuscules.
std::string normaliserIdentifiant(std::string_view saisie);

}  // namespace korvan

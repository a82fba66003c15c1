// UTF-8 du projet, une seule fois : décodage strict (ni forme trop longue, ni demi-codet, ni
// au-delà de U+10FFFF), encodage, remplacement des octets invalides et longueur en unités
// UTF-16. Fonctions pures, sûres entre fils.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

inline constexpr char32_t kCaractereRemplacement = 0xFFFD;

struct PointCode {
  char32_t valeur = kCaractereRemplacement;  // U+FFFD quand la séquence est invalide
  std::size_t longueur = 1;                  // octets consommés, au moins 1
  bool valide = false;
};

// Décode le caractère qui commence en `pos` (< texte.size()). Une séquence invalide consomme
// sa plus longue sous-partie valide (au moins un octet), comme le recommande Unicode pour le
// remplacement par U+FFFD : un octet qui pourrait commencer un caractère n'est jamais avalé.
PointCode lireUtf8(std::string_view texte, std::size_t pos) noexcept;

// Même décodage ; avance `pos` et rend U+FFFD pour une séquence invalide.
char32_t lireCodePoint(std::string_view texte, std::size_t& pos) noexcept;

// Ajoute l'encodage d'un point de code valide (≤ U+10FFFF, hors demi-codets).
void ajouterUtf8(std::string& sortie, char32_t c);

// Chaque sous-suite invalide maximale devient U+FFFD : le résultat est toujours de l'UTF-8 valide.
std::string utf8AvecRemplacement(std::string_view octets);

// Longueur comme la compte le navigateur : 2 pour un caractère hors du plan de base, 1 sinon ;
// une séquence invalide compte pour le caractère de remplacement qui la représenterait.
std::size_t longueurUtf16(std::string_view texte) noexcept;

}  // namespace korvan

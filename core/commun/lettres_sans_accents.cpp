/*
 * Walks the UTF-8 text one decoded point at a time and adds at most one byte for each: ASCII is
 * settled by range tests, combining marks add nothing, and other valid points are looked up in a
 * constant sorted table.
 */
#include "core/commun/lettres_sans_accents.h"

#include <algorithm>

#include "core/commun/utf8.h"

namespace korvan {

std::string lettresSansAccents(std::string_view texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  const auto* debut = detail::kLettresSansAccents;
  const auto* fin = debut + detail::kNombreLettresSansAccents;
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const PointCode p = lireUtf8(texte, pos);
    pos += p.longueur;
    const char32_t c = p.valeur;
    if (!p.valide) {
      sortie.push_back(kHorsLettre);
    } else if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') sortie.push_back(static_cast<char>(c - 'A' + 'a'));
      else if (c >= 'a' && c <= 'z') sortie.push_back(static_cast<char>(c));
      else sortie.push_back(kHorsLettre);
    } else if (c >= 0x300 && c <= 0x36F) {
      // Marque combinante : retirée, comme par la décomposition de l'interface.
    } else {
      // The search stops at the first entry not below c, which may be a neighbour or fin, so
      // equality is checked before its letter is used.
      const auto* it = std::lower_bound(debut, fin, c, [](const detail::LettreSansAccent& l, char32_t v) { return l.point < v; });
      sortie.push_back(it != fin && it->point == c ? it->lettre : kHorsLettre);
    }
  }
  return sortie;
}

}  // namespace korvan

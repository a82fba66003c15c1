/*
 * Decodes, encodes and repairs UTF-8, and measures its UTF-16 length. lireUtf8 makes the validity
 * decisions; the other readers advance by the length it returns, which is at least 1 even for
 * invalid input, so their loops end. ajouterUtf8 is the reverse path and does no checking of its
 * own.
 */
#include "core/commun/utf8.h"

namespace korvan {

PointCode lireUtf8(std::string_view s, std::size_t pos) noexcept {
  // No bounds check here: pos must be below s.size(), and the loop tests pos + i before reading
  // further bytes.
  const auto o = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = o(pos);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t longueur = 0;
  // Bornes du deuxième octet : elles seules excluent formes trop longues, demi-codets et
  // points au-delà de U+10FFFF (tableau 3-7 d'Unicode).
  unsigned char min1 = 0x80, max1 = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    longueur = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    longueur = 3;
    // E0 80 AF would spell U+002F in three bytes, so the second byte starts at A0 after E0.
    if (b0 == 0xE0) min1 = 0xA0;
    // ED A0 80 would give U+D800, hence the lower ceiling after ED.
    if (b0 == 0xED) max1 = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    longueur = 4;
    if (b0 == 0xF0) min1 = 0x90;
    if (b0 == 0xF4) max1 = 0x8F;
  } else {
    return {};
  }
  // The mask keeps the payload bits of the lead byte. For C3 A9: C3 & 1F = 3, then (3 << 6) | 29 =
  // E9.
  char32_t valeur = b0 & (longueur == 2 ? 0x1F : longueur == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < longueur; ++i) {
    if (pos + i >= s.size()) return {kCaractereRemplacement, i, false};
    const unsigned char b = o(pos + i);
    const unsigned char bas = i == 1 ? min1 : 0x80;
    const unsigned char haut = i == 1 ? max1 : 0xBF;
    // The refused byte is not counted: E2 82 41 returns length 2, and the next read starts on 41.
    if (b < bas || b > haut) return {kCaractereRemplacement, i, false};
    valeur = (valeur << 6) | (b & 0x3F);
  }
  return {valeur, longueur, true};
}

// A real U+FFFD and an invalid sequence give the same value here; lireUtf8 tells them apart
// through valide.
char32_t lireCodePoint(std::string_view texte, std::size_t& pos) noexcept {
  const PointCode p = lireUtf8(texte, pos);
  pos += p.longueur;
  return p.valeur;
}

void ajouterUtf8(std::string& sortie, char32_t c) {
  if (c < 0x80) {
    sortie.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    sortie.push_back(static_cast<char>(0xC0 | (c >> 6)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    sortie.push_back(static_cast<char>(0xE0 | (c >> 12)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    sortie.push_back(static_cast<char>(0xF0 | (c >> 18)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8AvecRemplacement(std::string_view octets) {
  std::string sortie;
  // Only a first estimate: a single stray byte grows to three.
  sortie.reserve(octets.size());
  std::size_t pos = 0;
  while (pos < octets.size()) {
    // Parcours rapide des plages ASCII, majoritaires dans une tête HTTP.
    if (static_cast<unsigned char>(octets[pos]) < 0x80) {
      sortie.push_back(octets[pos++]);
      continue;
    }
    const PointCode p = lireUtf8(octets, pos);
    if (p.valide)
      sortie.append(octets.substr(pos, p.longueur));
    else
      ajouterUtf8(sortie, kCaractereRemplacement);
    pos += p.longueur;
  }
  return sortie;
}

std::size_t longueurUtf16(std::string_view texte) noexcept {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texte.size();) {
    const PointCode p = lireUtf8(texte, i);
    n += p.valeur >= 0x10000 ? 2 : 1;
    i += p.longueur;
  }
  return n;
}

}  // namespace korvan

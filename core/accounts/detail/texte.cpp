/*
 * Scans UTF-8 text one code point at a time to trim it, lowercase it or measure it. The three
 * public functions share one loop: lire decodes at a byte offset, the caller acts on the value,
 * then moves on by longueur. An undecodable byte comes back as a one-byte step marked invalid, so
 * the loops keep advancing on malformed input.
 */
#include "core/accounts/detail/texte.h"

#include <cstdint>

#include "core/commun/utf8.h"

namespace korvan::detail {
namespace {

// The defaults are the failure result: returning {} means "invalid, skip one byte".
struct PointCode {
  char32_t valeur = 0;
  std::size_t longueur = 1;
  bool valide = false;
};

// Décode un caractère UTF-8 strict (ni surlongueur, ni demi-paire, ni au-delà de U+10FFFF).
PointCode lire(std::string_view t, std::size_t i) {
  const auto o = [&](std::size_t k) { return static_cast<std::uint8_t>(t[k]); };
  const std::uint8_t b0 = o(i);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t n = 0;
  char32_t v = 0;
  // Smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, v = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, v = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, v = b0 & 0x07, minimum = 0x10000;
  } else {
    return {};
  }
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // never reads past it.
  if (i + n > t.size()) return {};
  for (std::size_t k = 1; k < n; ++k) {
    if ((o(i + k) & 0xC0) != 0x80) return {};
    // Each continuation byte adds six bits: for C3 A9, v goes from 0x03 to (0x03 << 6) | 0x29 =
    // 0xE9, é.
    v = (v << 6) | (o(i + k) & 0x3F);
  }
  if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {};
  return {v, n, true};
}

bool estEspace(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

char32_t minuscule(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1, sauf le signe ×
  if (c >= 0x100 && c <= 0x17F) {
    if (c == 0x130) return U'i';  // İ : la variante pointée n'a pas de sens dans un identifiant
    if (c == 0x178) return 0xFF;  // Ÿ → ÿ
    // In these two ranges capitals are odd (0x139 → 0x13A); elsewhere in the block they are even
    // (0x100 → 0x101).
    const bool pairesImpaires = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (pairesImpaires) return (c % 2 == 1) ? c + 1 : c;
    // Without this line, 0x138 would take the even rule and become 0x139.
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // grec
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // cyrillique
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

}  // namespace

std::string rognerEspaces(std::string_view texte) {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    const auto p = lire(texte, debut);
    if (!p.valide || !estEspace(p.valeur)) break;
    debut += p.longueur;
  }
  // Fin : on parcourt en avant et on retient la fin du dernier caractère non espace.
  std::size_t fin = debut;
  // For "  a b ", debut is 2 and fin goes 3, then 5, giving "a b". Text made only of spaces leaves
  // fin at debut, hence an empty result.
  for (std::size_t i = debut; i < texte.size();) {
    const auto p = lire(texte, i);
    i += p.longueur;
    if (!p.valide || !estEspace(p.valeur)) fin = i;
  }
  return std::string(texte.substr(debut, fin - debut));
}

std::string enMinuscules(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto p = lire(texte, i);
    if (p.valide)
      ajouterUtf8(s, minuscule(p.valeur));
    else
      s.push_back(texte[i]);
    i += p.longueur;
  }
  return s;
}

std::size_t longueurUtf16(std::string_view texte) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texte.size();) {
    const auto p = lire(texte, i);
    n += (p.valide && p.valeur >= 0x10000) ? 2 : 1;
    i += p.longueur;
  }
  return n;
}

}  // namespace korvan::detail

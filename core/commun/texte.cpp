/*
 * Trims and lowercases UTF-8 text decoded by lireUtf8, using constant case tables.
 * normaliserIdentifiant hands the trimmed view to minuscules, which tries the Σ rule, then the
 * multi-character exceptions, then the simple ranges for each valid non-ASCII character. The Σ
 * rule searches the source text on both sides of the letter. Invalid bytes are copied through and
 * end a context search. No state is kept between calls.
 */
#include "core/commun/texte.h"

#include <algorithm>
#include <optional>

#include "core/commun/table_casse.h"
#include "core/commun/utf8.h"

namespace korvan {
namespace {

constexpr char32_t kSigma = 0x3A3;
constexpr char32_t kSigmaMinuscule = 0x3C3;
constexpr char32_t kSigmaFinal = 0x3C2;

char32_t minusculeSimple(char32_t c) noexcept {
  const auto* debut = detail::kPlagesMinuscules;
  const auto* fin = debut + detail::kNombrePlagesMinuscules;
  // The ranges are sorted and disjoint, so the last one starting at or before c is the only one
  // that can hold it.
  const auto* p = std::upper_bound(debut, fin, c, [](char32_t x, const detail::PlageMinuscule& r) { return x < r.debut; });
  if (p == debut) return c;
  --p;
  // A step above 1 skips the characters in between: with debut 0x100 and pas 2, 0x102 is shifted
  // and 0x101 comes back as is.
  if (c > p->fin || (c - p->debut) % p->pas != 0) return c;
  return static_cast<char32_t>(static_cast<std::int64_t>(c) + p->ecart);
}

const char* exception(char32_t c) noexcept {
  for (std::size_t i = 0; i < detail::kNombreExceptionsMinuscules; ++i)
    if (detail::kExceptionsMinuscules[i].point == c) return detail::kExceptionsMinuscules[i].minuscule;
  return nullptr;
}

// nullopt means neither cased nor ignorable; it ends both context searches with false.
std::optional<detail::ClasseSigma> classe(char32_t c) noexcept {
  const auto* debut = detail::kClassesSigma;
  const auto* fin = debut + detail::kNombreClassesSigma;
  const auto* p = std::upper_bound(debut, fin, c, [](char32_t x, const detail::PlageClasse& r) { return x < r.debut; });
  if (p == debut || c > (p - 1)->fin) return std::nullopt;
  return (p - 1)->classe;
}

// Premier caractère non ignorable rencontré en partant de `pos` vers la fin (ou vers le
// début) : est-ce une lettre casée ? Un octet invalide arrête la recherche.
bool lettreCaseeApres(std::string_view t, std::size_t pos) noexcept {
  while (pos < t.size()) {
    const PointCode p = lireUtf8(t, pos);
    if (!p.valide) return false;
    const auto c = classe(p.valeur);
    if (c != detail::ClasseSigma::Ignorable) return c == detail::ClasseSigma::Casse;
    pos += p.longueur;
  }
  return false;
}

bool lettreCaseeAvant(std::string_view t, std::size_t fin) noexcept {
  while (fin > 0) {
    std::size_t d = fin - 1;
    while (d > 0 && fin - d < 4 && (static_cast<unsigned char>(t[d]) & 0xC0) == 0x80) --d;
    const PointCode p = lireUtf8(t, d);
    // The decoded character must end exactly at fin. For "A\x80" the walk back lands on "A", whose
    // length 1 does not reach fin = 2, so the stray byte cuts the context.
    if (!p.valide || d + p.longueur != fin) return false;
    const auto c = classe(p.valeur);
    if (c != detail::ClasseSigma::Ignorable) return c == detail::ClasseSigma::Casse;
    fin = d;
  }
  return false;
}

}  // namespace

bool estEspace(char32_t c) noexcept {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view rogner(std::string_view texte) noexcept {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    const PointCode p = lireUtf8(texte, debut);
    if (!p.valide || !estEspace(p.valeur)) break;
    debut += p.longueur;
  }
  // Fin : parcours en avant, on retient la fin du dernier caractère qui n'est pas une espace.
  // (Remonter depuis la fin se tromperait sur des octets de suite orphelins.)
  std::size_t fin = debut;
  for (std::size_t i = debut; i < texte.size();) {
    const PointCode p = lireUtf8(texte, i);
    i += p.longueur;
    // An inner space leaves fin alone until a later non-space moves it: "a b " ends with fin = 3.
    if (!p.valide || !estEspace(p.valeur)) fin = i;
  }
  return texte.substr(debut, fin - debut);
}

std::string minuscules(std::string_view texte) {
  std::string s;
  s.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    if (octet < 0x80) {
      s.push_back(octet >= 'A' && octet <= 'Z' ? static_cast<char>(octet - 'A' + 'a') : static_cast<char>(octet));
      ++i;
      continue;
    }
    const PointCode p = lireUtf8(texte, i);
    if (!p.valide) {
      s.append(texte.substr(i, p.longueur));
    } else if (p.valeur == kSigma) {
      // Sigma final : précédé d'une lettre casée et suivi d'aucune (les ignorables sautés).
      const bool final = lettreCaseeAvant(texte, i) && !lettreCaseeApres(texte, i + p.longueur);
      // The context is read from texte, not s, because the letters after Σ are not in s yet: "ΑΣ"
      // gives "ας", "ΑΣΒ" gives "ασβ".
      ajouterUtf8(s, final ? kSigmaFinal : kSigmaMinuscule);
    } else if (const char* multiple = exception(p.valeur)) {
      s.append(multiple);
    } else {
      ajouterUtf8(s, minusculeSimple(p.valeur));
    }
    i += p.longueur;
  }
  return s;
}

std::string normaliserIdentifiant(std::string_view saisie) { return minuscules(rogner(saisie)); }

}  // namespace korvan

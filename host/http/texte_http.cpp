#include "host/http/texte_http.h"

#include <limits>

#include "core/commun/utf8.h"

namespace korvan {
namespace {

constexpr char32_t kRemplacement = 0xFFFD;

int valeurHex(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Décodage d'une séquence à partir de `pos`. Renvoie la longueur consommée : la séquence
// entière si elle est valide, sinon la plus longue sous-partie valide (au moins 1 octet),
// comme le recommande Unicode pour le remplacement par U+FFFD.
std::size_t decoder(std::string_view s, std::size_t pos, char32_t& c) noexcept {
  const auto o = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = o(pos);
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  std::size_t longueur = 0;
  unsigned char min1 = 0x80, max1 = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    longueur = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    longueur = 3;
    if (b0 == 0xE0) min1 = 0xA0;
    if (b0 == 0xED) max1 = 0x9F;  // pas de demi-codets de substitution
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    longueur = 4;
    if (b0 == 0xF0) min1 = 0x90;
    if (b0 == 0xF4) max1 = 0x8F;
  } else {
    c = kRemplacement;
    return 1;
  }
  char32_t valeur = b0 & (longueur == 2 ? 0x1F : longueur == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < longueur; ++i) {
    if (pos + i >= s.size()) {
      c = kRemplacement;
      return i;
    }
    const unsigned char b = o(pos + i);
    const unsigned char bas = i == 1 ? min1 : 0x80;
    const unsigned char haut = i == 1 ? max1 : 0xBF;
    if (b < bas || b > haut) {
      c = kRemplacement;
      return i;
    }
    valeur = (valeur << 6) | (b & 0x3F);
  }
  c = valeur;
  return longueur;
}

}  // namespace

char32_t lireCodePoint(std::string_view texte, std::size_t& pos) noexcept {
  char32_t c = kRemplacement;
  pos += decoder(texte, pos, c);
  return c;
}

std::string utf8AvecRemplacement(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  std::size_t pos = 0;
  while (pos < octets.size()) {
    // Parcours rapide des plages ASCII, majoritaires dans une tête HTTP.
    if (static_cast<unsigned char>(octets[pos]) < 0x80) {
      sortie.push_back(octets[pos++]);
      continue;
    }
    const std::size_t debut = pos;
    char32_t c = kRemplacement;
    const std::size_t n = decoder(octets, pos, c);
    if (c == kRemplacement) {  // U+FFFD déjà présent donne les mêmes octets
      ajouterUtf8(sortie, kRemplacement);
    } else {
      sortie.append(octets.substr(debut, n));
    }
    pos += n;
  }
  return sortie;
}

bool estBlancUnicode(char32_t c) noexcept {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view rogner(std::string_view texte) {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t p = debut;
    if (!estBlancUnicode(lireCodePoint(texte, p))) break;
    debut = p;
  }
  std::size_t fin = texte.size();
  while (fin > debut) {
    // Remonte au premier octet du dernier point de code.
    std::size_t d = fin - 1;
    while (d > debut && (static_cast<unsigned char>(texte[d]) & 0xC0) == 0x80) --d;
    std::size_t p = d;
    const char32_t c = lireCodePoint(texte, p);
    if (p != fin || !estBlancUnicode(c)) break;
    fin = d;
  }
  return texte.substr(debut, fin - debut);
}

std::string decoderPourcent(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const char c = texte[i];
    if (c == '+') {
      octets.push_back(' ');
    } else if (c == '%' && i + 2 < texte.size() && valeurHex(texte[i + 1]) >= 0 &&
               valeurHex(texte[i + 2]) >= 0) {
      octets.push_back(static_cast<char>(valeurHex(texte[i + 1]) * 16 + valeurHex(texte[i + 2])));
      i += 2;
    } else {
      octets.push_back(c);
    }
  }
  return utf8AvecRemplacement(octets);
}

std::string minusculesAscii(std::string_view texte) {
  std::string s(texte);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::optional<unsigned long long> lireEntierNonSigne(std::string_view texte) noexcept {
  if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
  if (texte.empty()) return std::nullopt;
  unsigned long long valeur = 0;
  constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
  for (const char c : texte) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned long long chiffre = static_cast<unsigned long long>(c - '0');
    if (valeur > (kMax - chiffre) / 10) return std::nullopt;
    valeur = valeur * 10 + chiffre;
  }
  return valeur;
}

}  // namespace korvan

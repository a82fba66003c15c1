/*
 * Decodes percent-encoded text and reads decimal header numbers, by pure functions.
 */
#include "host/http/texte_http.h"

#include <limits>

#include "core/commun/hex.h"
#include "core/commun/utf8.h"

namespace korvan {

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
  // UTF-8 is checked only once all bytes are decoded, since one character may span several %XX:
  // %C3%A9 is one é.
  return utf8AvecRemplacement(octets);
}

std::optional<unsigned long long> lireEntierNonSigne(std::string_view texte) noexcept {
  if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
  if (texte.empty()) return std::nullopt;
  unsigned long long valeur = 0;
  constexpr unsigned long long kMax = std::numeric_limits<unsigned long long>::max();
  for (const char c : texte) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned long long chiffre = static_cast<unsigned long long>(c - '0');
    // Tests before multiplying, so the value never wraps: for 18446744073709551616,
    // 1844674407370955161 exceeds (max - 6) / 10 = 1844674407370955160 and the text is refused.
    if (valeur > (kMax - chiffre) / 10) return std::nullopt;
    valeur = valeur * 10 + chiffre;
  }
  return valeur;
}

}  // namespace korvan

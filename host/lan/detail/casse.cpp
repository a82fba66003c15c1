/*
 * Walks the text once, lowering ASCII bytes directly and passing other characters through
 * decoding, a glibc lookup and re-encoding.
 */
#include "host/lan/detail/casse.h"

#include <locale.h>
#include <wctype.h>

#include "core/commun/utf8.h"
#include "host/http/texte_http.h"

namespace korvan::detail {
namespace {

// Tables de casse de la glibc pour C.UTF-8, indépendantes de la locale du processus.
locale_t localeUnicode() {
  // Created once, on first use, then kept until the process ends; null if the system lacks this
  // locale.
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

std::string minusculesUnicode(std::string_view texte) {
  const locale_t locale = localeUnicode();
  std::string resultat;
  resultat.reserve(texte.size());
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const unsigned char octet = static_cast<unsigned char>(texte[pos]);
    if (octet < 0x80) {
      resultat.push_back(octet >= 'A' && octet <= 'Z' ? static_cast<char>(octet - 'A' + 'a') : static_cast<char>(octet));
      ++pos;
      continue;
    }
    // Moves pos past the sequence it reads, which advances the loop on this path.
    char32_t c = lireCodePoint(texte, pos);
    // Without the locale, É stays É while A still becomes a.
    if (locale != static_cast<locale_t>(nullptr)) c = static_cast<char32_t>(::towlower_l(static_cast<wint_t>(c), locale));
    ajouterUtf8(resultat, c);
  }
  return resultat;
}

}  // namespace korvan::detail

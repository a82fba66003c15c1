/*
 * Table-driven checks of trimming, lowercasing and UTF-16 length, each row pairing an input with
 * its expected result. The rows mix ASCII, multi-byte characters and invalid bytes, and the input
 * is printed when a row fails.
 */
#include "core/accounts/detail/texte.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace korvan::detail {
namespace {

using Paire = std::pair<std::string, std::string>;

TEST(Texte, RognageALaManiereDeTrim) {
  const std::vector<Paire> cas{
      {"", ""},
      {"   ", ""},
      {"  Proprietaire  ", "Proprietaire"},
      {"\t\r\n a b \n", "a b"},
      {"\u00a0jean\u00a0", "jean"},
      {"\u3000\ufeffx\u2003", "x"},
      {"é ", "é"},
      {"a\u00a0b", "a\u00a0b"},  // l'intérieur n'est pas touché
      {" \xff ", "\xff"},         // octet invalide gardé
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(rognerEspaces(entree), attendu) << entree;
}

TEST(Texte, Minuscules) {
  // The literal is split after \xff because a hexadecimal escape would otherwise take the B as one
  // more digit.
  const std::vector<Paire> cas{
      {"PROPRIETAIRE", "proprietaire"},
      {"Jean-Pierre_01", "jean-pierre_01"},
      {"ÉLÈVE ÇA ÀÔ", "élève ça àô"},
      {"ÆØÞ×ß", "æøþ×ß"},
      {"ŒŸŁŃŽ", "œÿłńž"},
      {"ΑΒΓ", "αβγ"},
      {"ДМИТРИЙ Ё", "дмитрий ё"},
      {"a\xff" "B", "a\xff" "b"},
      {"日本", "日本"},
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(enMinuscules(entree), attendu) << entree;
}

TEST(Texte, LongueurUtf16) {
  // The emoji is four bytes but two units, while 日本 is six bytes and also two units.
  const std::vector<std::pair<std::string, std::size_t>> cas{
      {"", 0}, {"abc", 3}, {"é", 1}, {"éléphant", 8}, {"😀", 2}, {"日本", 2}, {"\xff\xfe", 2}
  };
  for (const auto& [entree, attendu] : cas) EXPECT_EQ(longueurUtf16(entree), attendu) << entree;
}

}  // namespace
}  // namespace korvan::detail

/*
 * Checks the UTF-8 functions with tables of byte sequences and expected results, chosen around the
 * encoding limits: last and first values of each length, surrogates, overlong forms and truncated
 * input. Decoding is tested alone first, then encoding with a read back, then the two functions
 * that walk a whole string. Failure messages print the input, so a failing row can be found.
 */
#include "core/commun/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace korvan {
namespace {

// Literals are split, as in "\xE2\x82" "A", because a hex escape would otherwise absorb the A as
// another digit. For invalid rows, longueur is the point of interest: it fixes where decoding
// resumes.
TEST(Utf8, LectureStricte) {
  const struct {
    std::string_view entree;
    char32_t valeur;
    std::size_t longueur;
    bool valide;
  } cas[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", 0xE9, 2, true},
      {"\xED\x9F\xBF", 0xD7FF, 3, true},         // juste avant les demi-codets
      {"\xEE\x80\x80", 0xE000, 3, true},         // juste après
      {"\xEF\xBF\xBF", 0xFFFF, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true},
      {"\x80", kCaractereRemplacement, 1, false},              // octet de suite seul
      {"\xC0\x80", kCaractereRemplacement, 1, false},          // forme trop longue de U+0000
      {"\xC1\xBF", kCaractereRemplacement, 1, false},
      {"\xE0\x80\xAF", kCaractereRemplacement, 1, false},      // « / » sur trois octets
      {"\xF0\x80\x80\xAF", kCaractereRemplacement, 1, false},  // et sur quatre
      {"\xED\xA0\x80", kCaractereRemplacement, 1, false},      // demi-codet U+D800
      {"\xED\xBF\xBF", kCaractereRemplacement, 1, false},      // demi-codet U+DFFF
      {"\xF4\x90\x80\x80", kCaractereRemplacement, 1, false},  // au-delà de U+10FFFF
      {"\xF5\x80\x80\x80", kCaractereRemplacement, 1, false},
      {"\xFF", kCaractereRemplacement, 1, false},
      {"\xC3", kCaractereRemplacement, 1, false},              // coupé en fin
      {"\xE2\x82", kCaractereRemplacement, 2, false},          // sous-partie valide avalée
      {"\xF0\x9F\x98", kCaractereRemplacement, 3, false},
      {"\xE2\x82" "A", kCaractereRemplacement, 2, false},      // le « A » n'est pas avalé
      {"\xC3\xC3\xA9", kCaractereRemplacement, 1, false},      // ni un octet de tête
  };
  for (const auto& c : cas) {
    // Value, length and validity are compared separately, since an invalid sequence and a real
    // U+FFFD share the same value.
    const PointCode p = lireUtf8(c.entree, 0);
    EXPECT_EQ(p.valeur, c.valeur) << testing::PrintToString(c.entree);
    EXPECT_EQ(p.longueur, c.longueur) << testing::PrintToString(c.entree);
    EXPECT_EQ(p.valide, c.valide) << testing::PrintToString(c.entree);
  }
}

TEST(Utf8, EncodageAuxBornesEtRelecture) {
  // U+0000 needs an explicit length: a string_view built from a plain literal stops at the first
  // zero byte and would be empty.
  const struct {
    char32_t point;
    std::string_view octets;
  } cas[] = {{0x00, std::string_view("\0", 1)}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"},
             {0x800, "\xE0\xA0\x80"}, {0xFFFD, "\xEF\xBF\xBD"}, {0x10000, "\xF0\x90\x80\x80"},
             {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const auto& c : cas) {
    // The leading "x" shows that encoding appends to existing text, and it makes the read back
    // start at a non-zero position.
    std::string s = "x";
    ajouterUtf8(s, c.point);
    EXPECT_EQ(s.substr(1), c.octets) << static_cast<unsigned>(c.point);
    std::size_t pos = 1;
    EXPECT_EQ(lireCodePoint(s, pos), c.point);
    // For U+FFFD the value alone would also match a decoding failure; reaching the end of s proves
    // that all three bytes were consumed.
    EXPECT_EQ(pos, s.size());
  }
}

// The number of replacements follows the decoder's lengths. ED A0 80 gives three, because A0 is
// refused after ED and then A0 and 80 are each stray; E2 82 gives one, because it is a valid
// beginning cut short.
TEST(Utf8AvecRemplacement, SousPartiesMaximales) {
  const struct {
    std::string_view entree;
    std::string_view attendu;
  } cas[] = {
      {"abc", "abc"},
      {"\xC3\xA9", "é"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},                       // forme trop longue
      {"\xE2\x82", "\xEF\xBF\xBD"},                                   // coupé en fin
      {"\xE2\x82" "A", "\xEF\xBF\xBD" "A"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // > U+10FFFF
      {"\xED\xA0\x80" "x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "x"},           // demi-codet
      {"\x80", "\xEF\xBF\xBD"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cas) EXPECT_EQ(utf8AvecRemplacement(c.entree), c.attendu) << testing::PrintToString(c.entree);
}

TEST(Utf8, LongueurUtf16) {
  const struct {
    std::string_view entree;
    std::size_t attendu;
  } cas[] = {{"", 0},        {"abc", 3},   {"é", 1},          {"éléphant", 8}, {"😀", 2},
             {"日本", 2},    {"\xff\xfe", 2}, {"\xE2\x82", 1}, {"a\xF0\x9F\x98", 2}};
  // "a\xF0\x9F\x98" gives 1 + 1 = 2, the cut sequence counting once, while a complete four-byte
  // character counts 2.
  for (const auto& c : cas) EXPECT_EQ(longueurUtf16(c.entree), c.attendu) << testing::PrintToString(c.entree);
}

}  // namespace
}  // namespace korvan

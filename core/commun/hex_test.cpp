/*
 * Checks encoding, decoding, refusals and single digits, with values chosen at the edges of the
 * accepted ranges.
 */
#include "core/commun/hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(Hex, EncodeChaqueOctetEnDeuxChiffresMinuscules) {
  const std::vector<std::uint8_t> v{0x00, 0x01, 0x0f, 0x10, 0x7f, 0x80, 0xab, 0xff};
  EXPECT_EQ(encoderHex(v), "00010f107f80abff");
  EXPECT_EQ(encoderHex(std::vector<std::uint8_t>{}), "");
  // Goes through the text overload: é takes two bytes in UTF-8, both above 0x7f.
  EXPECT_EQ(encoderHex(std::string_view("é")), "c3a9");
  std::string suite = "id-";
  ajouterHex(suite, v);
  EXPECT_EQ(suite, "id-00010f107f80abff");  // ajoute sans effacer
}

TEST(Hex, DecodeEtAllerRetour) {
  for (const std::string texte : {"", "00", "00010f107f80abff", "c3a9"}) {
    const auto d = decoderHex(texte);
    ASSERT_TRUE(d.has_value()) << texte;
    EXPECT_EQ(d->size(), texte.size() / 2);
    EXPECT_EQ(encoderHex(*d), texte);
  }
  // Upper case is tested apart from the round trip, because the encoder writes only lower case.
  EXPECT_EQ(decoderHex("ABFF"), (std::vector<std::uint8_t>{0xab, 0xff}));
  EXPECT_EQ(decoderHex("09aF"), (std::vector<std::uint8_t>{0x09, 0xaf}));
}

TEST(Hex, TexteMalFormeRefuse) {
  // / and : border the digits in ASCII, @ precedes A and ` precedes a: a range one character too
  // wide would accept them.
  for (const std::string texte : {"0", "abc", "zz", "0g", " 00", "00 ", "-1", "0x00", "g0", "/0", ":0", "@0", "`0"})
    EXPECT_FALSE(decoderHex(texte).has_value()) << texte;
}

TEST(Hex, ValeurDUnChiffre) {
  const struct {
    char c;
    int valeur;
  } cas[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
             {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1}, {'\0', -1}};
  for (const auto& c : cas) EXPECT_EQ(valeurHex(c.c), c.valeur) << c.c;
}

}  // namespace
}  // namespace korvan

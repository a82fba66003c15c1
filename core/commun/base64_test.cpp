/*
 * Checks the encoder and the strict decoder against fixed pairs, then against each other on binary
 * slices.
 */
#include "core/commun/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

// Vecteurs de la RFC 4648, puis un aller-retour sur les 256 valeurs d'octet.
TEST(Base64, EncodageVecteursEtAllerRetour) {
  const struct {
    const char* brut;
    const char* code;
  } cas[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cas) {
    EXPECT_EQ(encoderBase64(c.brut), c.code) << c.brut;
    auto d = decoderBase64Strict(c.code);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.valeur(), c.brut);
  }
  std::string tous;
  for (int i = 0; i < 256; ++i) tous.push_back(static_cast<char>(i));
  // 37 is 3 × 12 + 1, so successive lengths 0, 37, 74 leave remainders 0, 1, 2 modulo 3 and
  // exercise each form of padding on bytes that include NUL.
  for (std::size_t n = 0; n <= tous.size(); n += 37) {
    const std::string morceau = tous.substr(0, n);
    auto d = decoderBase64Strict(encoderBase64(morceau));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.valeur(), morceau) << n;
  }
}

}  // namespace
}  // namespace korvan

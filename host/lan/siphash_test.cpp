/*
 * Checks the hash against known outputs, then the session tokens built on it. The token tests
 * recompute each part from the key, the counter and the instant, so they fix the exact byte layout
 * as well as the way the key and counter advance. The last test looks only at the format and
 * uniqueness of tokens.
 */
#include "host/lan/siphash.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "host/lan/jeton_session.h"

namespace korvan {
namespace {

// Vecteurs de l'implémentation de référence de SipHash-2-4 : clé 00 01 … 0f, messages
// 00 01 … (n-1) pour n = 0 à 63.
constexpr std::uint64_t kVecteurs24[64] = {
    0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull, 0x85676696d7fb7e2dull,
    0xcf2794e0277187b7ull, 0x18765564cd99a68dull, 0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull,
    0x93f5f5799a932462ull, 0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
    0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull, 0xa129ca6149be45e5ull,
    0x3f2acc7f57c29bdbull, 0x699ae9f52cbe4794ull, 0x4bc1b3f0968dd39cull, 0xbb6dc91da77961bdull,
    0xbed65cf21aa2ee98ull, 0xd0f2cbb02e3b67c7ull, 0x93536795e3a33e88ull, 0xa80c038ccd5ccec8ull,
    0xb8ad50c6f649af94ull, 0xbce192de8a85b8eaull, 0x17d835b85bbb15f3ull, 0x2f2e6163076bcfadull,
    0xde4daaaca71dc9a5ull, 0xa6a2506687956571ull, 0xad87a3535c49ef28ull, 0x32d892fad841c342ull,
    0x7127512f72f27cceull, 0xa7f32346f95978e3ull, 0x12e0b01abb051238ull, 0x15e034d40fa197aeull,
    0x314dffbe0815a3b4ull, 0x027990f029623981ull, 0xcadcd4e59ef40c4dull, 0x9abfd8766a33735cull,
    0x0e3ea96b5304a7d0ull, 0xad0c42d6fc585992ull, 0x187306c89bc215a9ull, 0xd4a60abcf3792b95ull,
    0xf935451de4f21df2ull, 0xa9538f0419755787ull, 0xdb9acddff56ca510ull, 0xd06c98cd5c0975ebull,
    0xe612a3cb9ecba951ull, 0xc766e62cfcadaf96ull, 0xee64435a9752fe72ull, 0xa192d576b245165aull,
    0x0a8787bf8ecb74b2ull, 0x81b3e73d20b49b6full, 0x7fa8220ba3b2eceaull, 0x245731c13ca42499ull,
    0xb78dbfaf3a8d83bdull, 0xea1ad565322a1a0bull, 0x60e61c23a3795013ull, 0x6606d7e446282b93ull,
    0x6ca4ecb15c5f91e1ull, 0x9f626da15c9625f3ull, 0xe51b38608ef25f57ull, 0x958a324ceb064572ull,
};

TEST(SipHash, VecteursDeReference24) {
  // Key bytes 00 to 07 read in little-endian order give k0 = 0x0706050403020100, and bytes 08 to
  // 0f give k1.
  const CleSipHash cle{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  unsigned char message[64];
  for (int i = 0; i < 64; ++i) message[i] = static_cast<unsigned char>(i);
  // Lengths 0 to 63 cover each possible remainder modulo 8, with zero to seven full blocks before
  // it.
  for (std::size_t n = 0; n < 64; ++n) EXPECT_EQ(sipHash24(cle, message, n), kVecteurs24[n]) << n;
}

TEST(SipHash, VecteursDeReference13CleNulle) {
  // Implémentation de référence en variante 1-3, clé nulle, messages 00 01 … (n-1).
  const struct {
    // The lengths surround the block boundaries: 7, 8 and 9, then 15 and 16, where the leftover
    // bytes change from seven to none.
    std::size_t n;
    std::uint64_t attendu;
  } cas[] = {
      {0, 0xd1fba762150c532cull},  {1, 0x68a914128e01e473ull},  {2, 0x010bac45c41e3669ull},
      {3, 0x4d4c9a4a8ef6e0adull},  {7, 0x2f098ab0c751325aull},  {8, 0xead411e67ebe2eeaull},
      {9, 0x75927f9d95124362ull},  {15, 0xf30eb725bb91c9eaull}, {16, 0x8972188433a5c5b7ull},
      {19, 0x091f4a3329f87d19ull}, {24, 0x31185a47af932f3aull}, {31, 0x169739443111d49bull},
  };
  unsigned char message[64];
  for (int i = 0; i < 64; ++i) message[i] = static_cast<unsigned char>(i);
  for (const auto& c : cas) EXPECT_EQ(sipHash13(CleSipHash{}, message, c.n), c.attendu) << c.n;
}

TEST(JetonSession, QuatreBlocsSousUneCleQuiAvance) {
  // Both objects are local and are modified by the call, which makes the result reproducible.
  CleSipHash cle{100, 7};
  std::atomic<std::uint64_t> compteur{41};
  const std::string jeton = jetonSession(cle, compteur, 1'700'000'000'000ull);
  ASSERT_EQ(jeton.size(), 64u);
  // Recalcul indépendant : bloc i sous (100 + i + 1, 7) de (instant, 42 + i, i).
  for (std::uint64_t i = 0; i < 4; ++i) {
    unsigned char m[24];
    const std::uint64_t mots[3] = {1'700'000'000'000ull, 42 + i, i};
    // Writes the three words in little-endian order, whatever the machine's own byte order: 3
    // times 8 gives the 24 bytes that are hashed.
    for (int k = 0; k < 3; ++k)
      for (int o = 0; o < 8; ++o) m[k * 8 + o] = static_cast<unsigned char>(mots[k] >> (8 * o));
    // 16 hexadecimal digits plus the terminating zero. The %016llx format keeps leading zeros,
    // without which the 16-character slices would shift.
    char attendu[17];
    std::snprintf(attendu, sizeof attendu, "%016llx",
                  static_cast<unsigned long long>(sipHash13(CleSipHash{101 + i, 7}, m, sizeof m)));
    EXPECT_EQ(jeton.substr(i * 16, 16), attendu) << i;
  }
  // Four blocks move k0 from 100 to 104 and the counter from 41 to 45, so the next token starts
  // from new values.
  EXPECT_EQ(cle.k0, 104u);
  EXPECT_EQ(compteur.load(), 45u);
}

TEST(JetonSession, FormeEtUnicite) {
  const std::regex forme("^[0-9a-f]{64}$");
  std::set<std::string> vus;
  for (int i = 0; i < 500; ++i) {
    const auto j = nouveauJetonSession(1'700'000'000'000ull);  // même instant : jetons distincts
    EXPECT_TRUE(std::regex_match(j, forme)) << j;
    vus.insert(j);
  }
  // The set drops duplicates, so a single repeated token would bring the size below 500.
  EXPECT_EQ(vus.size(), 500u);
}

}  // namespace
}  // namespace korvan

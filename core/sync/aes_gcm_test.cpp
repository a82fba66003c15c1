/*
 * Compares both directions with published vectors, then checks that altered data, keys, vectors
 * and sizes are refused. Inputs and results pass through hexadecimal text, so a mismatch can be
 * read in the failure message.
 */
#include "core/sync/aes_gcm.h"

#include <gtest/gtest.h>

#include <string>

#include "core/commun/hex.h"

namespace korvan {
namespace {

// EXPECT is used because ASSERT needs a function returning void. Invalid text marks the test as
// failed and yields an empty buffer.
std::vector<std::uint8_t> hex(std::string_view texte) {
  auto o = decoderHex(texte);
  EXPECT_TRUE(o.has_value()) << texte;
  return o.value_or(std::vector<std::uint8_t>{});
}

// Vecteurs publiés de GCM (McGrew et Viega, cas 13 à 15 : clé de 256 bits, vecteur de 96 bits,
// sans données additionnelles).
struct Vecteur {
  // Apart from nom, the members are hexadecimal text, in lower case like the encoded result they
  // are compared with.
  const char* nom;
  const char* cle;
  const char* iv;
  const char* clair;
  const char* chiffre;
  const char* etiquette;
};

constexpr Vecteur kVecteurs[] = {
    {"cas 13 : clair vide", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"cas 14 : un bloc nul", "0000000000000000000000000000000000000000000000000000000000000000",
     "000000000000000000000000", "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"cas 15 : quatre blocs", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
     "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
     "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
};

TEST(AesGcm, VecteursPublies) {
  for (const auto& v : kVecteurs) {
    SCOPED_TRACE(v.nom);
    // Ciphertext then tag, the very layout that the functions produce and accept.
    const auto attendu = hex(std::string(v.chiffre) + v.etiquette);
    auto c = chiffrerAes256Gcm(hex(v.cle), hex(v.iv), hex(v.clair));
    ASSERT_TRUE(c.ok()) << c.message();
    EXPECT_EQ(encoderHex(c.valeur()), encoderHex(attendu));
    // Decrypts the published bytes and not the result above, so an error made the same way in both
    // directions cannot go unnoticed.
    auto d = dechiffrerAes256Gcm(hex(v.cle), hex(v.iv), attendu);
    ASSERT_TRUE(d.ok()) << d.message();
    EXPECT_EQ(encoderHex(d.valeur()), v.clair);
  }
}

TEST(AesGcm, ToutOctetAltereEstRefuse) {
  const auto& v = kVecteurs[2];
  const auto cle = hex(v.cle);
  const auto iv = hex(v.iv);
  const auto bon = hex(std::string(v.chiffre) + v.etiquette);
  // The message has 64 bytes of ciphertext and 16 of tag: the 80 passes alter one bit in each
  // byte, tag included.
  for (std::size_t i = 0; i < bon.size(); ++i) {
    auto altere = bon;
    altere[i] ^= 0x01;
    auto d = dechiffrerAes256Gcm(cle, iv, altere);
    EXPECT_FALSE(d.ok()) << "octet " << i;
  }
  // Key and vector are altered on separate copies, so each refusal has a single cause.
  auto autreCle = cle;
  autreCle[31] ^= 0x80;
  EXPECT_FALSE(dechiffrerAes256Gcm(autreCle, iv, bon).ok());
  auto autreIv = iv;
  autreIv[0] ^= 0x01;
  EXPECT_FALSE(dechiffrerAes256Gcm(cle, autreIv, bon).ok());
  // Étiquette tronquée : même les 16 derniers octets ne forment plus la bonne étiquette.
  EXPECT_FALSE(dechiffrerAes256Gcm(cle, iv, std::span(bon).first(bon.size() - 1)).ok());
}

TEST(AesGcm, TaillesRefusees) {
  // Parentheses give lengths here, not contents. 15 bytes is one short of a tag.
  const std::vector<std::uint8_t> cle32(32), cle16(16), iv12(12), iv16(16), court(15), clair(3);
  EXPECT_FALSE(chiffrerAes256Gcm(cle16, iv12, clair).ok());
  EXPECT_FALSE(chiffrerAes256Gcm(cle32, iv16, clair).ok());
  EXPECT_FALSE(dechiffrerAes256Gcm(cle32, iv12, court).ok());
  // 32 bytes are enough for a tag, so the refusal comes from the 16-byte key.
  EXPECT_FALSE(dechiffrerAes256Gcm(cle16, iv12, std::vector<std::uint8_t>(32)).ok());
}

}  // namespace
}  // namespace korvan

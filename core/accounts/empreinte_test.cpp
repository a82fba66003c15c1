/*
 * Checks salts, key derivation, PIN verification and the format rules against fixed expected
 * values. Tests that only compare digests or look for a refusal use very few iterations to stay
 * fast. The full count runs only in the limit cases and in the PIN checks, since verifierPin uses
 * the default count.
 */
#include "core/accounts/empreinte.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/accounts/compte.h"
#include "core/commun/hex.h"

namespace korvan {
namespace {

// Copies the characters as raw bytes, embedded zeros included, because pbkdf2Sha256 takes the salt
// as bytes.
std::vector<std::uint8_t> octets(std::string_view texte) { return {texte.begin(), texte.end()}; }

TEST(Sel, TrenteDeuxChiffresMinusculesEtToujoursNeuf) {
  std::set<std::string> vus;
  for (int i = 0; i < 20; ++i) {
    const std::string sel = selAleatoire();
    ASSERT_EQ(sel.size(), 32u);
    EXPECT_EQ(sel.find_first_not_of("0123456789abcdef"), std::string::npos) << sel;
    vus.insert(sel);
  }
  // A set drops duplicates, so 20 entries mean that no salt came up twice.
  EXPECT_EQ(vus.size(), 20u);
}

// Vecteurs publiés de PBKDF2-HMAC-SHA-256 (RFC 7914 §11 et les vecteurs « password »/« salt »).
struct VecteurPbkdf2 {
  std::string secret;
  std::string sel;
  unsigned iterations;
  std::string attendu;
};

TEST(Pbkdf2, VecteursPublies) {
  // The row with embedded zeros gives explicit lengths (9 and 5); built from the bare literals,
  // the strings would stop at the first zero.
  const std::vector<VecteurPbkdf2> vecteurs{
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "89b69d0516f829893c696226650a8687"},
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const auto& v : vecteurs) {
    const auto sel = octets(v.sel);
    // Two hexadecimal digits make one byte, so the expected text also sets the length asked for:
    // 32 digits request 16 bytes. The 64-byte rows go beyond one SHA-256 block of output.
    auto r = pbkdf2Sha256(v.secret, sel, v.iterations, v.attendu.size() / 2);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(encoderHex(r.valeur()), v.attendu) << v.secret << " / " << v.iterations;
  }
}

TEST(Pbkdf2, ParametresAbsurdesRefuses) {
  const auto sel = octets("salt");
  // Zero iterations and zero output length are refused by the function's own check, before OpenSSL
  // is called.
  EXPECT_FALSE(pbkdf2Sha256("x", sel, 0, 32).ok());
  EXPECT_FALSE(pbkdf2Sha256("x", sel, 1, 0).ok());
}

TEST(DeriverEmpreinte, LeSelEstLuEnOctetsEtLeSecretEnUtf8) {
  // « password »/« salt » à 1 itération, le sel donné en hexadécimal (73616c74 = « salt »).
  auto r = deriverEmpreinte("password", "73616c74", 1);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af");
  // The case of the salt's hexadecimal does not matter: 6C and 6c decode to the same byte.
  EXPECT_EQ(deriverEmpreinte("password", "73616C74", 1).valeur(), r.valeur());
}

// Attendus calculés hors du projet (PBKDF2-HMAC-SHA-256 standard, 600 000 itérations, sel
// 00112233445566778899aabbccddeeff pris en octets, secret en octets UTF-8).
constexpr std::string_view kSelEssai = "00112233445566778899aabbccddeeff";

TEST(DeriverEmpreinte, CasLimitesA600000Iterations) {
  struct Cas {
    std::string secret;
    std::string attendu;
  };
  // Each secret would give another digest if it were altered first: read as a number, trimmed, or
  // encoded other than in UTF-8.
  const std::vector<Cas> cas{
      {"000123", "040021c32802f193bc78fb383314e5082f53172517fbf6ef50ec610969bac343"},   // zéros de tête
      {"      ", "ad9338ec4c481484207fb95f0cc12f5689b7481bf5c7c1e7e77f285928e1a50d"},   // six espaces
      {"éléphant", "6fd3003c42c685a9b14ac90b5dcb5d7b5b5bf674aa5d611e7055653222dc13d2"},  // accents
  };
  for (const auto& c : cas) {
    auto r = deriverEmpreinte(c.secret, kSelEssai);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.valeur(), c.attendu) << c.secret;
    EXPECT_EQ(r.valeur().size(), 64u);
  }
}

TEST(DeriverEmpreinte, ZerosDeTeteFontPartieDuPin) {
  // One iteration is enough here, as only the difference between the two digests matters.
  EXPECT_NE(deriverEmpreinte("000123", kSelEssai, 1).valeur(), deriverEmpreinte("123", kSelEssai, 1).valeur());
}

TEST(DeriverEmpreinte, DeuxSelsDeuxEmpreintes) {
  EXPECT_NE(deriverEmpreinte("123456", selAleatoire(), 1).valeur(), deriverEmpreinte("123456", selAleatoire(), 1).valeur());
  // Same secret, salt and count must give the same digest, otherwise no stored digest could ever
  // be checked again.
  EXPECT_EQ(deriverEmpreinte("123456", kSelEssai, 3).valeur(), deriverEmpreinte("123456", kSelEssai, 3).valeur());
}

TEST(DeriverEmpreinte, SelIllisibleRefuse) {
  // "0" has an odd number of digits; the second salt has the usual 32 characters, but "zz" is not
  // hexadecimal.
  for (const std::string sel : {"0", "zz112233445566778899aabbccddeeff", "sel"})
    EXPECT_FALSE(deriverEmpreinte("123456", sel, 1).ok()) << sel;
}

TEST(VerifierPin, BonFauxEtComptesDouteux) {
  Compte c;
  c.sel_hex = std::string(kSelEssai);
  // Same digest as the "000123" row above, so this account's PIN is 000123.
  c.pin_hash_hex = "040021c32802f193bc78fb383314e5082f53172517fbf6ef50ec610969bac343";
  EXPECT_TRUE(verifierPin(c, "000123"));
  EXPECT_FALSE(verifierPin(c, "000124"));
  EXPECT_FALSE(verifierPin(c, "123"));

  Compte majuscules = c;  // caractère pour caractère : la casse compte
  majuscules.pin_hash_hex = "040021C32802F193BC78FB383314E5082F53172517FBF6EF50EC610969BAC343";
  EXPECT_FALSE(verifierPin(majuscules, "000123"));

  Compte selIllisible = c;
  // The derivation fails on this salt, and verifierPin turns that error into false.
  selIllisible.sel_hex = "pas-un-sel";
  EXPECT_FALSE(verifierPin(selIllisible, "000123"));

  Compte sansEmpreinte = c;
  sansEmpreinte.pin_hash_hex.clear();
  EXPECT_FALSE(verifierPin(sansEmpreinte, "000123"));
}

TEST(Regles, Pin) {
  for (const std::string pin : {"000000", "123456", "000123", "999999"}) EXPECT_TRUE(estPinValide(pin)) << pin;
  // Several rows are exactly six bytes long ("12345a", "12 456", the one ending in a zero byte),
  // so only the digit check can refuse them. The Arabic-Indic digits take two bytes each and fail
  // on length.
  for (const auto& pin : std::vector<std::string>{"", "12345", "1234567", "12345a", "12 456", "12-456", "      ",
                                                        "١٢٣٤٥٦", "123456\n", std::string("12345\0", 6)})
    EXPECT_FALSE(estPinValide(pin)) << pin;
}

TEST(Regles, MotDePasseEnUnitesUtf16) {
  // "abcd😀" passes with 4 + 2 = 6 units, although it shows only five characters.
  for (const std::string mdp : {"abcdef", "      ", "éééééé", "abcd😀"}) EXPECT_TRUE(estMotDePasseValide(mdp)) << mdp;
  // "ééééé" guards against counting bytes: it has ten of them but only five units.
  for (const std::string mdp : {"", "abcde", "ééééé", "     "}) EXPECT_FALSE(estMotDePasseValide(mdp)) << mdp;
}

}  // namespace
}  // namespace korvan

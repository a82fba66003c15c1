// L'analyseur en flux comparé à une lecture de référence : l'arbre de nlohmann, puis les mêmes
// règles appliquées aux valeurs. Même verdict et mêmes octets pour des milliers de textes
// altérés au hasard (graine fixe), et pour une table de valeurs JSON valides et invalides.
#include "core/sync/detail/lecteur_sauvegarde.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace korvan::detail {
namespace {

// Cross-checks lireSauvegardeEnFlux against a slower oracle that parses the whole text into a tree
// and then applies the acceptance rules to its values. reference() is that oracle, and comparer()
// requires both readers to agree on the verdict and on each decoded field. The tests feed it
// variants of kBase, either with one extra member or with random byte edits. A change to the
// reader's acceptance rules has to be mirrored in the oracle, or the comparisons fail.
std::optional<std::uint64_t> entierDeReference(const nlohmann::json& v, std::uint64_t plafond) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    return u <= plafond ? std::optional(u) : std::nullopt;
  }
  // Negative integers and -0 are not stored as unsigned, so they go through double too: -0 yields
  // 0, -3 is refused below.
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (d == 0.0) return 0;
  // The range test comes before the cast, so the conversion cannot overflow. With a ceiling of
  // 255, 2e0 gives 2, while 2.5 and 256.0 are refused.
  if (!(d > 0.0) || d > static_cast<double>(plafond) || std::floor(d) != d) return std::nullopt;
  return static_cast<std::uint64_t>(d);
}

// Appends without clearing, so the caller must pass an empty vector. On failure it may be left
// partly filled.
bool octetsDeReference(const nlohmann::json& j, const char* nom, std::vector<std::uint8_t>& sortie) {
  const auto it = j.find(nom);
  if (it == j.end() || !it->is_array()) return false;
  for (const auto& e : *it) {
    const auto v = entierDeReference(e, 255);
    if (!v) return false;
    sortie.push_back(static_cast<std::uint8_t>(*v));
  }
  return true;
}

std::optional<FichierSauvegarde> reference(std::string_view texte) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(texte);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (!j.is_object()) return std::nullopt;
  FichierSauvegarde f;
  // A missing member keeps the struct's default, and an explicit 0 selects kIterationsSauvegarde.
  // A present value of the wrong kind refuses the text.
  if (const auto it = j.find("iterations"); it != j.end()) {
    const auto v = entierDeReference(*it, kIterationsSauvegardeMax);
    if (!v) return std::nullopt;
    f.iterations = *v == 0 ? kIterationsSauvegarde : static_cast<unsigned>(*v);
  }
  std::vector<std::uint8_t> sel, iv;
  if (!octetsDeReference(j, "sel", sel) || !octetsDeReference(j, "iv", iv) || !octetsDeReference(j, "donnees", f.donnees))
    return std::nullopt;
  // Checked before the copies because f.sel and f.iv have a fixed size.
  if (sel.size() != 16 || iv.size() != 12 || f.donnees.size() < 16) return std::nullopt;
  std::copy(sel.begin(), sel.end(), f.sel.begin());
  std::copy(iv.begin(), iv.end(), f.iv.begin());
  return f;
}

void comparer(std::string_view texte) {
  const auto attendu = reference(texte);
  const auto lu = lireSauvegardeEnFlux(texte);
  // ASSERT leaves only this function, not the calling test. Once it passes, a filled lu guarantees
  // a filled attendu.
  ASSERT_EQ(lu.has_value(), attendu.has_value()) << texte;
  if (!lu) return;
  EXPECT_EQ(lu->iterations, attendu->iterations) << texte;
  EXPECT_EQ(lu->sel, attendu->sel) << texte;
  EXPECT_EQ(lu->iv, attendu->iv) << texte;
  EXPECT_EQ(lu->donnees, attendu->donnees) << texte;
}

// Un fichier valide qui porte aussi des membres inconnus de toutes les formes JSON.
const std::string kBase =
    R"({"version": 1, "algorithme": "AES-256-GCM", "kdf": "PBKDF2-SHA-256", "iterations": 1000,)"
    R"( "s\u0065l": [0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255], "iv": [9,8,7,6,5,4,3,2,1,0,100,200],)"
    R"( "autre": {"a": [true, false, null, -1.5e3, 0, "t\u00e9\n\"x\"", {}, []], "b": "é😀"},)"
    R"( "donnees": [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,1.0,2e0,0]})";

TEST(LecteurSauvegarde, BaseConformeALaReference) {
  const auto lu = lireSauvegardeEnFlux(kBase);
  ASSERT_TRUE(lu);
  EXPECT_EQ(lu->iterations, 1000u);
  EXPECT_EQ(lu->sel[15], 255);
  // 17 plain integers plus 1.0, 2e0 and 0.
  EXPECT_EQ(lu->donnees.size(), 20u);
  comparer(kBase);
}

TEST(LecteurSauvegarde, ValeursJsonDansUnMembreInconnu) {
  const char* valeurs[] = {
      "0", "-0", "1.5", "-1e-5", "1E+3", "123456789012345678901234567890", "\"\"", "\"\\u0000\"", "\"\\ud83d\\ude00\"",
      "[]", "{}", "[[[]]]", "{\"a\":{\"b\":[1,{\"c\":null}]}}", "true", "false", "null", "\"\\/\\b\\f\\r\\t\"",
      // invalides
      "01", "+1", ".5", "1.", "1e", "1e+", "-", "--1", "0x10", "NaN", "Infinity", "tru", "nul", "'a'", "\"a",
      "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\x01\"", "\"\t\"", "\"\xC3\"",
      "\"\xED\xA0\x80\"", "\"\xF8\x88\x80\x80\x80\"", "[1,]", "[,1]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{1:2}",
      "[1 2]", "{\"a\":1 \"b\":2}", "", "/* */1",
  };
  for (const char* v : valeurs) {
    std::string texte = kBase;
    // Index 1 is just after the opening brace, so the value 01 gives {"x": 01, "version": 1, ...
    texte.insert(1, std::string("\"x\": ") + v + ", ");
    SCOPED_TRACE(texte.substr(0, 60));
    comparer(texte);
  }
}

TEST(LecteurSauvegarde, ProfondeurBornee) {
  auto imbrique = [](std::size_t n) {
    std::string t = kBase;
    t.insert(1, "\"x\": " + std::string(n, '[') + std::string(n, ']') + ", ");
    return t;
  };
  // The root takes one level: 63 arrays reach exactly 64, one more is refused. The oracle has no
  // depth limit, so comparer() cannot be used here.
  EXPECT_TRUE(lireSauvegardeEnFlux(imbrique(63)));
  EXPECT_FALSE(lireSauvegardeEnFlux(imbrique(64)));
  EXPECT_FALSE(lireSauvegardeEnFlux(imbrique(100000)));  // sans épuiser la pile
}

TEST(LecteurSauvegarde, TextesAlteresAuHasard) {
  const std::string alphabet = "{}[]\":,0123456789-+.eE \n\tutrfalsn\\/x\x01\xC3\xA9";
  // Raw mt19937 output with a modulo gives the same sequence on every standard library, unlike the
  // standard distributions.
  std::mt19937 alea(20261129);
  std::size_t acceptes = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string t = kBase;
    const int alterations = 1 + static_cast<int>(alea() % 3);
    // An empty text would make the modulo below divide by zero.
    for (int k = 0; k < alterations && !t.empty(); ++k) {
      const std::size_t pos = alea() % t.size();
      const char c = alphabet[alea() % alphabet.size()];
      switch (alea() % 3) {
        case 0: t.erase(pos, 1); break;
        case 1: t.insert(pos, 1, c); break;
        default: t[pos] = c; break;
      }
    }
    comparer(t);
    if (::testing::Test::HasFailure()) return;
    acceptes += lireSauvegardeEnFlux(t).has_value();
  }
  // Les altérations doivent produire les deux verdicts, sinon la comparaison ne prouve rien.
  EXPECT_GT(acceptes, 1000u);
  EXPECT_LT(acceptes, 19000u);
}

}  // namespace
}  // namespace korvan::detail

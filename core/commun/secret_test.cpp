#include "core/commun/secret.h"

#include <gtest/gtest.h>

#include <string>

namespace korvan {
namespace {

TEST(EgalTempsConstant, Table) {
  const struct {
    std::string_view a, b;
    bool egales;
  } cas[] = {
      {"", "", true},
      {"abc", "abc", true},
      {"abcd", "abcd", true},
      {"abc", "abd", false},
      {"xbc", "abc", false},  // différence au premier octet
      {"abc", "ab", false},   // préfixe : longueurs différentes
      {"ab", "abc", false},
      {"", "a", false},
      {"a", "", false},
      {std::string_view("a\0", 2), "a", false},
      {std::string_view("a\0b", 3), std::string_view("a\0c", 3), false},  // un octet nul n'arrête rien
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3), true},
  };
  for (const auto& c : cas)
    EXPECT_EQ(egalTempsConstant(c.a, c.b), c.egales) << testing::PrintToString(c.a) << " | " << testing::PrintToString(c.b);
}

TEST(EgalTempsConstant, EmpreintesEntieres) {
  // 64 chiffres comme une empreinte : seule la dernière position diffère.
  const std::string a(64, 'a');
  std::string b = a;
  EXPECT_TRUE(egalTempsConstant(a, b));
  b.back() = 'b';
  EXPECT_FALSE(egalTempsConstant(a, b));
}

}  // namespace
}  // namespace korvan

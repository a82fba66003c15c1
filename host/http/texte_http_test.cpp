#include "host/http/texte_http.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(DecoderPourcent, Table) {
  const struct {
    std::string_view entree;
    std::string_view attendu;
  } cas[] = {
      {"/", "/"},
      {"/a+b", "/a b"},
      {"/a%20b", "/a b"},
      {"/%2e%2E/x", "/../x"},
      {"/%2F", "//"},
      {"/100%", "/100%"},         // « % » final gardé
      {"/%4", "/%4"},             // un seul chiffre : gardé
      {"/%zz", "/%zz"},           // pas hexadécimal : gardé
      {"/%%41", "/%A"},           // le premier « % » reste, le second décode
      {"/%2b", "/+"},             // « + » encodé n'est pas une espace
      {"/caf%C3%A9", "/café"},
      {"/caf%C3", "/caf\xEF\xBF\xBD"},          // séquence coupée remplacée
      {"/%FF%FE", "/\xEF\xBF\xBD\xEF\xBF\xBD"}, // octets invalides remplacés un à un
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // demi-codet refusé
      {"/%00", std::string_view("/\0", 2)},
      {"/é", "/é"},
  };
  for (const auto& c : cas) EXPECT_EQ(decoderPourcent(c.entree), c.attendu) << c.entree;
}

TEST(LireEntierNonSigne, Table) {
  const struct {
    std::string_view entree;
    std::optional<unsigned long long> attendu;
  } cas[] = {
      {"0", 0},
      {"12", 12},
      {"+12", 12},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"++1", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"1 2", std::nullopt},
      {"12a", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(lireEntierNonSigne(c.entree), c.attendu) << c.entree;
}

}  // namespace
}  // namespace korvan

/*
 * Checks the address choice on hand-made interface lists, then on the interfaces of the machine
 * running the test.
 */
#include "host/lan/adresse_locale.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

// Each byte is cast before its shift: 192 << 24 does not fit in a signed int.
constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(b) << 16) |
         (static_cast<std::uint32_t>(c) << 8) | static_cast<std::uint32_t>(d);
}

TEST(AdresseLocale, Choix) {
  // A loopback entry, placed first in several cases to show that it is skipped and does not stop
  // the scan.
  const InterfaceReseau lo{"lo", ip(127, 0, 0, 1), true, true};
  const struct {
    const char* nom;
    std::vector<InterfaceReseau> interfaces;
    const char* attendu;
  } cas[] = {
      {"aucune interface", {}, "127.0.0.1"},
      {"boucle seule", {lo}, "127.0.0.1"},
      {"seule adresse 10.1.2.3", {lo, {"eth0", ip(10, 1, 2, 3)}}, "10.1.2.3"},
      {"169.254 jamais annoncée", {lo, {"eth0", ip(169, 254, 3, 4)}}, "127.0.0.1"},
      {"0.0.0.0 ignorée", {{"x", 0}}, "127.0.0.1"},
      {"127.x hors boucle ignorée", {{"x", ip(127, 1, 2, 3), true, false}}, "127.0.0.1"},
      {"interface éteinte ignorée", {{"wlan0", ip(192, 168, 1, 20), false, false}}, "127.0.0.1"},
      {"privée avant publique", {{"a", ip(88, 1, 2, 3)}, {"b", ip(192, 168, 1, 20)}}, "192.168.1.20"},
      {"première privée dans l'ordre", {{"a", ip(172, 20, 0, 5)}, {"b", ip(10, 0, 0, 2)}}, "172.20.0.5"},
      {"172.32 n'est pas privée", {{"a", ip(172, 32, 0, 1)}, {"b", ip(172, 31, 255, 1)}}, "172.31.255.1"},
      {"publique faute de mieux", {lo, {"a", ip(169, 254, 0, 1)}, {"b", ip(88, 1, 2, 3)}}, "88.1.2.3"},
  };
  // The case name is printed on failure, since the addresses alone do not tell which rule broke.
  for (const auto& c : cas) EXPECT_EQ(choisirAdresseLocale(c.interfaces), c.attendu) << c.nom;
}

TEST(AdresseLocale, InterfacesDuSysteme) {
  // La machine de test a au moins la boucle locale ; rien n'est ouvert vers l'extérieur.
  const auto interfaces = listerInterfaces();
  // Only the loopback is required, because the other addresses depend on the machine; the chosen
  // address is therefore just checked for being non-empty.
  bool boucle = false;
  for (const auto& i : interfaces) boucle = boucle || (i.boucle && i.ipv4 == ip(127, 0, 0, 1));
  EXPECT_TRUE(boucle);
  const std::string choisie = choisirAdresseLocale(interfaces);
  EXPECT_FALSE(choisie.empty());
}

}  // namespace
}  // namespace korvan

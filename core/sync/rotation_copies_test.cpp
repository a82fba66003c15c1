#include "core/sync/rotation_copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace korvan {
namespace {

// 2026-11-29T10:00:00Z, un dimanche.
constexpr std::int64_t kT0 = 1795946400000;
constexpr std::int64_t kJour = 86400000;

TEST(RotationCopies, NomsEtInstants) {
  EXPECT_EQ(nomFichierCopie(kT0 + 1234), "ztr-copie-20261129-100001.korvan-copie");
  EXPECT_EQ(instantDeNomCopie("ztr-copie-20261129-100001.korvan-copie"), kT0 + 1000);
  EXPECT_EQ(nomFichierCopie(0), "ztr-copie-19700101-000000.korvan-copie");
  for (const char* faux : {"ztr-copie-20260230-100000.korvan-copie", "ztr-copie-20261129-240000.korvan-copie",
                           "ztr-copie-20261129-100000.korvan-copie.tmp", "ztr-copie-2026112-1000000.korvan-copie",
                           "ztr-copie-2026112x-100000.korvan-copie", "notes.txt", ""})
    EXPECT_FALSE(instantDeNomCopie(faux)) << faux;
}

// Deux copies par jour pendant 400 jours : restent la plus récente de chacun des 7 derniers
// jours, des 4 dernières semaines et des 12 derniers mois ; les autres fichiers ne sont pas
// touchés.
TEST(RotationCopies, SeptQuotidiennesQuatreHebdomadairesDouzeMensuelles) {
  std::vector<std::string> noms{"notes.txt", "ztr-sauvegarde-1.korvan.json"};
  for (int i = 0; i < 400; ++i) {
    noms.push_back(nomFichierCopie(kT0 - i * kJour));
    noms.push_back(nomFichierCopie(kT0 - i * kJour - 3600000));  // une plus ancienne le même jour
  }
  const auto effacees = copiesAEffacer(noms);
  std::set<std::string> restent(noms.begin(), noms.end());
  for (const auto& n : effacees) restent.erase(n);
  EXPECT_TRUE(restent.count("notes.txt"));
  EXPECT_TRUE(restent.count("ztr-sauvegarde-1.korvan.json"));
  std::vector<std::string> copies;
  for (const auto& n : restent)
    if (instantDeNomCopie(n)) copies.push_back(n);
  std::sort(copies.rbegin(), copies.rend());
  // 7 jours (29 → 23 novembre) ; les semaines ISO : celle du 29 est tenue, puis les dimanches
  // 22, 15 et 8 novembre ; les mois : novembre est tenu, puis le dernier jour de chacun des onze
  // mois précédents, jusqu'à décembre 2025.
  const std::vector<std::string> attendues = {
      "ztr-copie-20261129-100000.korvan-copie", "ztr-copie-20261128-100000.korvan-copie",
      "ztr-copie-20261127-100000.korvan-copie", "ztr-copie-20261126-100000.korvan-copie",
      "ztr-copie-20261125-100000.korvan-copie", "ztr-copie-20261124-100000.korvan-copie",
      "ztr-copie-20261123-100000.korvan-copie", "ztr-copie-20261122-100000.korvan-copie",
      "ztr-copie-20261115-100000.korvan-copie",
      "ztr-copie-20261108-100000.korvan-copie", "ztr-copie-20261031-100000.korvan-copie",
      "ztr-copie-20260930-100000.korvan-copie", "ztr-copie-20260831-100000.korvan-copie",
      "ztr-copie-20260731-100000.korvan-copie", "ztr-copie-20260630-100000.korvan-copie",
      "ztr-copie-20260531-100000.korvan-copie", "ztr-copie-20260430-100000.korvan-copie",
      "ztr-copie-20260331-100000.korvan-copie", "ztr-copie-20260228-100000.korvan-copie",
      "ztr-copie-20260131-100000.korvan-copie", "ztr-copie-20251231-100000.korvan-copie",
  };
  EXPECT_EQ(copies, attendues);
  // Rejouée sur ce qui reste, la rotation n'efface plus rien.
  EXPECT_TRUE(copiesAEffacer(std::vector<std::string>(restent.begin(), restent.end())).empty());
}

}  // namespace
}  // namespace korvan

// Frein aux essais de PIN, sans réseau : instants donnés à la main.
#include "host/lan/limiteur_connexions.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

constexpr std::uint64_t kT = 1'780'000'000'000;

TEST(LimiteurConnexions, AttenteQuiDoubleJusquAuPlafond) {
  const struct {
    std::uint32_t echecs;
    std::uint64_t attente;
  } cas[] = {{0, 0},       {4, 0},       {5, 30'000},  {6, 60'000},     {7, 120'000}, {8, 240'000},
             {9, 480'000}, {10, 900'000}, {11, 900'000}, {40, 900'000}, {UINT32_MAX, 900'000}};
  for (const auto& c : cas) EXPECT_EQ(dureeAttente(c.echecs), c.attente) << c.echecs;
}

TEST(LimiteurConnexions, MessageEnMinutesArrondiesAuDessus) {
  const struct {
    std::uint64_t ms;
    const char* minutes;
  } cas[] = {{1, "1"}, {30'000, "1"}, {60'000, "1"}, {60'001, "2"}, {900'000, "15"}};
  for (const auto& c : cas)
    EXPECT_EQ(messageTropDeTentatives(c.ms),
              std::string("Trop de tentatives : réessayez dans ") + c.minutes + " minute(s).")
        << c.ms;
}

// Suite d'échecs d'un même couple, chacun tenté dès la fin de l'attente précédente.
TEST(LimiteurConnexions, CinqEchecsPuisAttentes) {
  LimiteurConnexions l;
  std::uint64_t t = kT;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(l.attente("gestion", "10.0.0.2", t), 0u);
    EXPECT_EQ(l.noterEchec("gestion", "10.0.0.2", t), 0u) << i;
  }
  for (const std::uint64_t attendue : {30'000u, 60'000u, 120'000u, 240'000u, 480'000u, 900'000u, 900'000u}) {
    EXPECT_EQ(l.attente("gestion", "10.0.0.2", t), 0u);
    EXPECT_EQ(l.noterEchec("gestion", "10.0.0.2", t), attendue);
    EXPECT_EQ(l.attente("gestion", "10.0.0.2", t), attendue);
    EXPECT_EQ(l.attente("gestion", "10.0.0.2", t + attendue - 1), 1u);
    t += attendue;
  }
  EXPECT_EQ(l.attente("gestion", "10.0.0.2", t), 0u);
}

TEST(LimiteurConnexions, ParIdentifiantEtParAdresse) {
  LimiteurConnexions l;
  // Cinq identifiants différents depuis une même adresse : l'adresse attend, pas les identifiants.
  for (int i = 0; i < 5; ++i) l.noterEchec("id" + std::to_string(i), "10.0.0.2", kT);
  EXPECT_EQ(l.attente("autre", "10.0.0.2", kT), 30'000u);
  EXPECT_EQ(l.attente("id0", "10.0.0.3", kT), 0u);
  // Cinq adresses différentes sur un même identifiant : l'identifiant attend, d'où qu'on vienne.
  for (int i = 0; i < 5; ++i) l.noterEchec("gestion", "10.0.1." + std::to_string(i), kT);
  EXPECT_EQ(l.attente("gestion", "10.9.9.9", kT), 30'000u);
  EXPECT_EQ(l.attente("gestion", "", kT), 30'000u);
  EXPECT_EQ(l.attente("autre", "10.0.1.0", kT), 0u);
  // Adresse inconnue (vide) : jamais comptée, sans quoi tous les clients s'attendraient.
  LimiteurConnexions sans;
  for (int i = 0; i < 10; ++i) sans.noterEchec("id" + std::to_string(i), "", kT);
  EXPECT_EQ(sans.attente("autre", "", kT), 0u);
}

TEST(LimiteurConnexions, SuccesRemetLesDeuxClesAZero) {
  LimiteurConnexions l;
  for (int i = 0; i < 4; ++i) l.noterEchec("gestion", "10.0.0.2", kT);
  l.noterSucces("gestion", "10.0.0.2");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(l.noterEchec("gestion", "10.0.0.2", kT), 0u);
  EXPECT_EQ(l.noterEchec("gestion", "10.0.0.2", kT), 30'000u);
  EXPECT_EQ(l.taille(), 2u);
  l.noterSucces("gestion", "10.0.0.2");
  EXPECT_EQ(l.attente("gestion", "10.0.0.2", kT), 0u);
  EXPECT_EQ(l.taille(), 0u);
}

TEST(LimiteurConnexions, CompteurOublieApresUnJourSansEchec) {
  LimiteurConnexions l;
  for (int i = 0; i < 4; ++i) l.noterEchec("gestion", "", kT);
  EXPECT_EQ(l.noterEchec("gestion", "", kT + kOubliEchecsMs - 1), 30'000u);  // compte encore
  const std::uint64_t plus_tard = kT + kOubliEchecsMs - 1 + kOubliEchecsMs;
  EXPECT_EQ(l.noterEchec("gestion", "", plus_tard), 0u);  // repart de un
}

TEST(LimiteurConnexions, TableBornee) {
  LimiteurConnexions l;
  // Une clé en attente, puis un flot d'identifiants inventés depuis une adresse inconnue.
  for (int i = 0; i < 5; ++i) l.noterEchec("victime", "", kT);
  for (std::size_t i = 0; i < 3 * kClesLimiteurMax; ++i) l.noterEchec("x" + std::to_string(i), "", kT + 1 + i);
  EXPECT_LE(l.taille(), kClesLimiteurMax);
  // Les clés qui n'attendent pas partent avant celle qui attend.
  EXPECT_GT(l.attente("victime", "", kT + 1), 0u);
  // Un identifiant démesuré ne garde qu'un préfixe : même clé pour deux textes de même début.
  const std::string long1 = std::string(kIdentifiantCleMax, 'a') + "1";
  const std::string long2 = std::string(kIdentifiantCleMax, 'a') + "2";
  LimiteurConnexions m;
  for (int i = 0; i < 5; ++i) m.noterEchec(long1 + std::string(1'000'000, 'z'), "", kT);
  EXPECT_EQ(m.attente(long2, "", kT), 30'000u);
}

}  // namespace
}  // namespace korvan

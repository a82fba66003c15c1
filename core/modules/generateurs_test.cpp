/*
 * Checks the generated starting values against fixed instants and time zones, from the local date
 * conversion up to a whole record. The zone is process-wide state, so tests that depend on it hold
 * a guard object for their duration; the others pass the date directly or check only the shape of
 * the code.
 */
#include "core/modules/generateurs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>

#include "core/commun/horloge.h"
#include "core/commun/plateforme/systeme.h"
#include "core/modules/module.h"

namespace korvan {
namespace {

// Fixe le fuseau du processus le temps d'un test (chaînes POSIX : aucune base tzdata requise).
class FuseauTemporaire {
 public:
  explicit FuseauTemporaire(const char* tz) {
    // The old value is copied before the zone changes, because setting TZ may invalidate the
    // pointer returned by getenv. An empty optional records that TZ was not set at all, which
    // differs from an empty text.
    if (const char* avant = std::getenv("TZ")) avant_ = avant;
    systeme::fixerFuseau(std::string(tz));
  }
  ~FuseauTemporaire() {
    systeme::fixerFuseau(avant_);
  }
  // A copy would restore the zone a second time, possibly in the middle of another test.
  FuseauTemporaire(const FuseauTemporaire&) = delete;
  FuseauTemporaire& operator=(const FuseauTemporaire&) = delete;

 private:
  std::optional<std::string> avant_;
};

// The instant sits half an hour before midnight UTC, so one hour of offset is enough to change
// day, month and year together. Its last four digits, 0123, also check that leading zeros are
// kept.
constexpr std::int64_t kVeilleDuNouvelAn = 1798759800123;  // 2026-12-31T23:30:00.123Z

TEST(Generateurs, DateLocaleSelonLeFuseau) {
  const struct {
    const char* tz;
    DateLocale attendue;
  } cas[] = {
      {"UTC0", {2026, 12, 31}},
      {"WAT-1", {2027, 1, 1}},    // UTC+1 : déjà le lendemain
      {"ABC+5", {2026, 12, 31}},  // UTC-5
  };
  for (const auto& c : cas) {
    FuseauTemporaire fuseau(c.tz);
    const DateLocale d = dateLocaleDepuisMs(kVeilleDuNouvelAn);
    EXPECT_EQ(d.annee, c.attendue.annee) << c.tz;
    EXPECT_EQ(d.mois, c.attendue.mois) << c.tz;
    EXPECT_EQ(d.jour, c.attendue.jour) << c.tz;
  }
}

TEST(Generateurs, ValeursInitialesDepuisLHorloge) {
  FuseauTemporaire fuseau("WAT-1");
  HorlogeFixe horloge(kVeilleDuNouvelAn);
  const ConfigModule& m1 = *trouverModule("module1");
  const Json fiche = valeursInitiales(m1, horloge);
  // Année et date locales (2027), quatre derniers chiffres des millisecondes.
  EXPECT_EQ(fiche["numero_commande"], "COM-2027-0123");
  EXPECT_EQ(fiche["date_commande"], "01/01/2027");
  EXPECT_EQ(fiche["date_livraison"], "01/01/2027");

  // Un second formulaire ouvert exactement 10 s plus tard porte le même code.
  horloge.avancer(10'000);
  EXPECT_EQ(valeursInitiales(m1, horloge)["numero_commande"], "COM-2027-0123");
  horloge.avancer(1);
  EXPECT_EQ(valeursInitiales(m1, horloge)["numero_commande"], "COM-2027-0124");
}

// The real clock gives unpredictable digits, so only the shape of the code is compared.
TEST(Generateurs, FormeDuCodeAvecLHorlogeSysteme) {
  const std::regex forme("^COM-[0-9]{4}-[0-9]{4}$");
  const std::string code = valeursInitiales(*trouverModule("module1"), horlogeSysteme())["numero_commande"];
  EXPECT_TRUE(std::regex_match(code, forme)) << code;
}

TEST(Generateurs, GenerateurInconnuDonneUnTexteVide) {
  EXPECT_EQ(valeurGeneree(GenerateurValeur{"hasard", ""}, 1234, "01/01/2026", 2026), "");
  EXPECT_EQ(valeurGeneree(GenerateurValeur{"date_du_jour", ""}, 1234, "01/01/2026", 2026), "01/01/2026");
  EXPECT_EQ(valeurGeneree(GenerateurValeur{"code_numerotation", "PER"}, 1234, "01/01/2026", 2026), "PER-2026-1234");
}

TEST(Generateurs, ChoixSansOptionsEtChampSansGenerateur) {
  ConfigModule m;
  auto champ = [](const char* cle, const char* type, std::vector<std::string> options = {}) {
    ChampModule c;
    c.cle = cle;
    c.libelle = cle;
    c.type = type;
    c.options = std::move(options);
    return c;
  };
  m.champs = {champ("choix_vide", "select"), champ("etat", "statut", {"Ouvert", "Clos"}), champ("jour", "date"),
              champ("n", "entier"), champ("calc", "calcule")};
  const Json fiche = valeursInitiales(m, 5, "02/03/2026", 2026);
  // Comparing the dumped text also fixes the key order, which must follow the order of the fields.
  EXPECT_EQ(fiche.dump(), R"({"choix_vide":"","etat":"Ouvert","jour":"02/03/2026","n":"","calc":""})");
}

}  // namespace
}  // namespace korvan

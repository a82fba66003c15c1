/*
 * Exercises four small helpers of the common layer: ISO dates, random UUIDs, JSON reading and
 * writing, and the mapping of error codes to HTTP statuses. The tests share no state.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {
namespace {

// 2000 is a leap year because it divides by 400, and -1 must borrow a whole second to give .999 of
// the previous day.
TEST(Horloge, IsoUtcAvecMillisecondes) {
  const struct {
    std::int64_t ms;
    const char* attendu;
  } cas[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {1'700'000'000'123, "2023-11-14T22:13:20.123Z"},
      {951'782'400'000, "2000-02-29T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cas) EXPECT_EQ(isoDepuisMs(c.ms), c.attendu) << c.ms;
}

TEST(Aleatoire, UuidVersion4Distincts) {
  // The fixed 4 is the version digit; [89ab] are the digits whose two top bits are 10, the UUID
  // variant.
  const std::regex forme("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> vus;
  for (int i = 0; i < 1000; ++i) {
    const auto u = uuidV4();
    EXPECT_TRUE(std::regex_match(u, forme)) << u;
    vus.insert(u);
  }
  EXPECT_EQ(vus.size(), 1000u);
}

TEST(Json, LectureToleranteEtOrdreConserve) {
  EXPECT_FALSE(lireJson("{pas du json").has_value());
  auto v = lireJson(R"({"z":1,"a":2,"m":3})");
  ASSERT_TRUE(v.has_value());
  // A map sorted by key would write a, m, z here.
  EXPECT_EQ(ecrireJson(*v), R"({"z":1,"a":2,"m":3})");
  // Une chaîne UTF-8 invalide est remplacée, pas levée.
  Json j = std::string("a\xff" "b");
  // The text is split into two literals because \xffb would be read as a single hexadecimal
  // escape.
  EXPECT_NO_THROW((void)ecrireJson(j));
}

TEST(Resultat, StatutsHttp) {
  EXPECT_EQ(statutHttp(CodeErreur::Invalide), 400);
  EXPECT_EQ(statutHttp(CodeErreur::NonAutorise), 401);
  EXPECT_EQ(statutHttp(CodeErreur::Interdit), 403);
  EXPECT_EQ(statutHttp(CodeErreur::Introuvable), 404);
  EXPECT_EQ(statutHttp(CodeErreur::Conflit), 409);
  EXPECT_EQ(statutHttp(CodeErreur::TropDeDemandes), 429);
  Resultat<int> r = erreur(CodeErreur::Conflit, "Version périmée");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Version périmée");
}

}  // namespace
}  // namespace korvan

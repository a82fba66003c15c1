/*
 * Replays the shared case tables against the version rules, then checks the tombstone functions on
 * lists built in memory. The functions get everything through their arguments, so no test needs a
 * database, a clock or a given order. The merge rule is first pinned down with hand-written
 * expected lists; the shortcut for bulk deletions is then compared with that merge, which serves
 * as its reference.
 */
#include "core/store/regles_ecriture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/store/regles_ecriture_cas.h"

namespace korvan {
namespace {

// Each row runs under a trace with its name, so a failure tells which case broke even though all
// of them share the same assertions.
TEST(ReglesEcriture, DecisionDeLUpsert) {
  for (const auto& c : essai::kCasUpsert) {
    SCOPED_TRACE(std::string(c.nom));
    // Declared outside the condition because its address is passed to deciderUpsert below and must
    // still be valid there.
    Json existante;
    if (c.existante) existante = Json::parse(*c.existante);
    const auto d = deciderUpsert(c.existante ? &existante : nullptr, DemandeUpsert{c.op_uuid, c.base_version, c.force});
    EXPECT_EQ(d.issue, c.issue);
    // The version has a meaning only for a write, so it is not compared for the other outcomes.
    if (c.issue == IssueUpsert::Ecrire) {
      EXPECT_EQ(d.version, c.version);
    }
  }
}

// Table cases go through the JSON parser, so they also cover how a number's spelling selects its
// stored type: 15 is an integer, 15.0 a double, and both must give 15.
TEST(ReglesEcriture, VersionDepuisJsonSansConversionHorsBornes) {
  for (const auto& c : essai::kCasVersion) {
    SCOPED_TRACE(std::string(c.json));
    EXPECT_EQ(versionDepuisJson(Json::parse(c.json)), c.attendue);
  }
  // Valeurs qu'aucun texte JSON ne porte mais qu'un Json construit en mémoire peut tenir.
  for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
    SCOPED_TRACE(v);
    // The largest double is finite and has no fractional part, so only the upper bound can refuse
    // it; NaN and the infinities must be stopped before any conversion to an integer, which would
    // be undefined behaviour.
    EXPECT_EQ(versionDepuisJson(Json(v)), std::nullopt);
  }
}

// Reaches the stored-version reading through deciderUpsert. The op_uuids differ and no base is
// given, so neither the already-applied nor the conflict outcome can hide the result.
TEST(ReglesEcriture, VersionStockeeNonFinieOuHorsBornes) {
  struct Cas {
    double v;
    IssueUpsert issue;
    std::uint64_t version;
  };
  // NaN and minus infinity count as version 0, hence a write with 1. Plus infinity counts as the
  // ceiling, so no next version exists.
  const Cas cas[] = {
      {std::nan(""), IssueUpsert::Ecrire, 1},
      {-std::numeric_limits<double>::infinity(), IssueUpsert::Ecrire, 1},
      {std::numeric_limits<double>::infinity(), IssueUpsert::VersionEpuisee, 0},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.v);
    const Json existante{{"op_uuid", "a"}, {"version_enregistrement", c.v}};
    const auto d = deciderUpsert(&existante, DemandeUpsert{"b", std::nullopt, false});
    EXPECT_EQ(d.issue, c.issue);
    if (c.issue == IssueUpsert::Ecrire) {
      EXPECT_EQ(d.version, c.version);
    }
  }
}

// Flattens each tombstone to table/id/deleted_by, so that a single comparison shows the order of
// the list and whose values won for each key.
std::vector<std::string> cles(const std::vector<Json>& liste) {
  std::vector<std::string> r;
  for (const auto& t : liste)
    r.push_back(t.value("table", "") + "/" + t.value("id", "") + "/" + t.value("deleted_by", ""));
  return r;
}

TEST(ReglesEcriture, TombstoneGardeSaPlaceEtPrendLesNouvellesValeurs) {
  const std::vector<Json> stockes{tombstone("t", "1", "2026-01-01T00:00:00.000Z", "a"),
                                  tombstone("t", "2", "2026-01-01T00:00:00.000Z", "a")};
  // Entry t/1 replaces the first stored one without moving. Entry u/1 has the same id but another
  // table, so it is a separate key and goes to the end.
  const auto liste = fusionnerTombstones(
      stockes, {tombstone("t", "1", "2026-02-01T00:00:00.000Z", "b"), tombstone("u", "1", "2026-02-01T00:00:00.000Z", "b")});
  EXPECT_EQ(cles(liste), (std::vector<std::string>{"t/1/b", "t/2/a", "u/1/b"}));
  EXPECT_EQ(liste[0]["deleted_at"], "2026-02-01T00:00:00.000Z");
  // Comparing the whole object also proves that the replacement leaves no extra member behind.
  EXPECT_EQ(liste[0], (Json{{"table", "t"}, {"id", "1"}, {"deleted_at", "2026-02-01T00:00:00.000Z"}, {"deleted_by", "b"}}));
}

TEST(ReglesEcriture, TombstonesBornesAuxDerniers) {
  std::vector<Json> entrants;
  // The inclusive bound creates 2001 entries, ids 0 to 2000, one more than the limit. Id 0 falls
  // off, leaving 1 to 2000.
  for (std::size_t i = 0; i <= kTombstonesMax; ++i) entrants.push_back(tombstone("t", std::to_string(i), "q", "p"));
  const auto liste = fusionnerTombstones({}, entrants);
  ASSERT_EQ(liste.size(), kTombstonesMax);
  EXPECT_EQ(liste.front()["id"], "1");  // le plus ancien est parti
  EXPECT_EQ(liste.back()["id"], std::to_string(kTombstonesMax));
  // Remettre à jour une clé déjà présente n'allonge pas la liste et ne chasse personne.
  const auto encore = fusionnerTombstones(liste, {tombstone("t", "1", "r", "p")});
  ASSERT_EQ(encore.size(), kTombstonesMax);
  // The refreshed entry is still at the front: an update changes its date but not its position, so
  // it remains the next one to be dropped.
  EXPECT_EQ(encore.front()["deleted_at"], "r");
}

// La fusion d'une suppression ne construit que ce qui reste, mais doit rendre la même liste que
// la fusion des tombstones de tous ses ids : ids répétés, déjà tombés, autre table, borne.
TEST(ReglesEcriture, FusionDUneSuppressionCommeCelleDeTousSesTombstones) {
  // Numbered ids: suite("n", 3) gives n0, n1, n2.
  const auto suite = [](const char* prefixe, int n) {
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) r.push_back(prefixe + std::to_string(i));
    return r;
  };
  // The author is fixed to the one later passed to fusionnerSuppressions, so a refreshed entry
  // differs from a stored one only by its date.
  const auto tombes = [](const std::string& table, const std::vector<std::string>& ids, const char* quand) {
    std::vector<Json> r;
    for (const auto& id : ids) r.push_back(tombstone(table, id, quand, "ancien"));
    return r;
  };
  // A stored list with a repeated key, a numeric id 5 beside the text id "5" deleted below, and a
  // non-object. Both functions must treat these the same way.
  std::vector<Json> doublesStockes = tombes("t", {"1", "2", "1"}, "a");
  doublesStockes.push_back(Json{{"table", "t"}, {"id", 5}, {"deleted_at", "a"}});  // id non texte
  doublesStockes.push_back(Json("pas un objet"));
  struct Cas {
    const char* nom;
    std::vector<Json> stockes;
    std::vector<std::string> ids;
    std::size_t max;
  };
  const std::vector<Cas> cas = {
      {"liste vide, peu d'ids", {}, {"a", "b", "c"}, 10},
      {"ids répétés", {}, {"a", "b", "a", "c", "b"}, 10},
      {"ids déjà tombés, même table et autre table", tombes("t", {"x", "y"}, "a"), {"y", "z", "x"}, 10},
      {"même id tombé dans une autre table", tombes("u", {"a", "b"}, "a"), {"a", "c"}, 10},
      {"stockés répétés, id non texte, non-objet", doublesStockes, {"5", "2", "9"}, 10},
      {"borne atteinte par les nouveaux", tombes("t", suite("s", 6), "a"), suite("n", 8), 10},
      {"borne dépassée par les seuls nouveaux", tombes("t", suite("s", 6), "a"), suite("n", 25), 10},
      {"borne dépassée, un stocké remis à jour", tombes("t", suite("s", 6), "a"), [&] {
         // The ids n0 to n11 join s0 to s5, making 18 distinct keys. Deleting s5 again and
         // repeating n3 moves neither, so the last ten are n2 to n11 and s5 is dropped although it
         // was just refreshed.
         auto ids = suite("n", 12);
         ids.push_back("s5");
         ids.push_back("n3");
         return ids;
       }(), 10},
      {"borne nulle", tombes("t", {"a"}, "a"), {"b"}, 0},
      {"50 000 ids, borne des tombstones", tombes("t", suite("s", 1500), "a"), suite("n", 50000), kTombstonesMax},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // The full merge is the reference here, so equality proves that the two functions agree, not
    // that the rule itself is right; the earlier tests check the rule.
    const auto attendue = fusionnerTombstones(c.stockes, tombes("t", c.ids, "maintenant"), c.max);
    std::vector<Json> obtenue = fusionnerSuppressions(c.stockes, "t", c.ids, "maintenant", "ancien", c.max);
    EXPECT_EQ(obtenue, attendue);
  }
}

// The first two calls each match only half of a key, table or id, and must leave the list
// untouched. After the real removal the remaining entries keep their order.
TEST(ReglesEcriture, RetirerUnTombstone) {
  std::vector<Json> liste{tombstone("t", "1", "q", "p"), tombstone("u", "1", "q", "p"), tombstone("t", "2", "q", "p")};
  EXPECT_FALSE(retirerTombstone(liste, "t", "3"));
  EXPECT_FALSE(retirerTombstone(liste, "v", "1"));
  EXPECT_EQ(liste.size(), 3u);
  EXPECT_TRUE(retirerTombstone(liste, "t", "1"));
  EXPECT_EQ(cles(liste), (std::vector<std::string>{"u/1/p", "t/2/p"}));
}

}  // namespace
}  // namespace korvan

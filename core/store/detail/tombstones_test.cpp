/*
 * Checks the merge with a table of cases and the defensive readers with malformed values. Each
 * merged list is flattened to short strings, so one comparison covers order, keys and which values
 * won.
 */
#include "core/store/detail/tombstones.h"

#include <gtest/gtest.h>

namespace korvan::detail {
namespace {

// The date is fixed and only the author varies, which lets a case show whether the stored or the
// incoming entry was kept.
Json t(const std::string& table, const std::string& id, const std::string& par = "p") {
  return Json{{"table", table}, {"id", id}, {"deleted_at", "2026-11-29T10:00:00.000Z"}, {"deleted_by", par}};
}

// An entry becomes table/id/author, for example a/1/q.
std::vector<std::string> cles(const std::vector<Json>& liste) {
  std::vector<std::string> r;
  for (const auto& x : liste) r.push_back(texteMembre(x, "table") + "/" + texteMembre(x, "id") + "/" +
                                          texteMembre(x, "deleted_by"));
  return r;
}

TEST(Tombstones, FusionOrdonneeEtBornee) {
  struct Cas {
    const char* nom;
    std::vector<Json> stockes, entrants;
    std::size_t max;
    std::vector<std::string> attendu;
  };
  // In the bound case, four entries with a maximum of 3 lose a/1, the first. In the bar case,
  // joining table and id with a bar would give a|b|c for both entries, yet two must remain.
  const std::vector<Cas> cas = {
      {"vide", {}, {}, 5, {}},
      {"ajout à la fin", {t("a", "1")}, {t("a", "2")}, 5, {"a/1/p", "a/2/p"}},
      {"clé existante gardée en place", {t("a", "1"), t("a", "2")}, {t("a", "1", "q")}, 5, {"a/1/q", "a/2/p"}},
      {"même id, autre table", {t("a", "1")}, {t("b", "1")}, 5, {"a/1/p", "b/1/p"}},
      {"doublon stocké fondu", {t("a", "1"), t("a", "2"), t("a", "1", "r")}, {}, 5, {"a/1/r", "a/2/p"}},
      {"doublon entrant fondu", {}, {t("a", "1"), t("a", "1", "s")}, 5, {"a/1/s"}},
      {"borne : les derniers restent", {t("a", "1"), t("a", "2")}, {t("a", "3"), t("a", "4")}, 3,
       {"a/2/p", "a/3/p", "a/4/p"}},
      {"barre dans les noms sans collision", {t("a|b", "c")}, {t("a", "b|c")}, 5, {"a|b/c/p", "a/b|c/p"}},
      {"non-objets ignorés", {Json(1)}, {Json("x"), t("a", "1")}, 5, {"a/1/p"}},
  };
  for (const auto& c : cas) {
    // Names the failing case in the output, since all of them share one assertion.
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(cles(fusionnerTombstones(c.stockes, c.entrants, c.max)), c.attendu);
  }
}

TEST(Tombstones, LectureDefensive) {
  EXPECT_TRUE(listeTombstones(Json()).empty());
  EXPECT_TRUE(listeTombstones(Json::object()).empty());
  // This is a string holding brackets, not an array: the reader must not parse it.
  EXPECT_TRUE(listeTombstones(Json("[]")).empty());
  // Only the object survives; the number and the nested array are dropped.
  EXPECT_EQ(listeTombstones(Json::array({t("a", "1"), Json(2), Json::array()})).size(), 1u);
  EXPECT_EQ(texteMembre(Json{{"id", 5}}, "id"), "5");
  EXPECT_EQ(texteMembre(Json{{"id", nullptr}}, "id"), "");
  EXPECT_EQ(texteMembre(Json::array(), "id"), "");
}

}  // namespace
}  // namespace korvan::detail

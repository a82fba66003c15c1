#include "core/store/regles_ecriture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/store/regles_ecriture_cas.h"

namespace korvan {
namespace {

TEST(ReglesEcriture, DecisionDeLUpsert) {
  for (const auto& c : essai::kCasUpsert) {
    SCOPED_TRACE(std::string(c.nom));
    Json existante;
    if (c.existante) existante = Json::parse(*c.existante);
    const auto d = deciderUpsert(c.existante ? &existante : nullptr, DemandeUpsert{c.op_uuid, c.base_version, c.force});
    EXPECT_EQ(d.issue, c.issue);
    if (c.issue == IssueUpsert::Ecrire) {
      EXPECT_EQ(d.version, c.version);
    }
  }
}

TEST(ReglesEcriture, VersionDepuisJsonSansConversionHorsBornes) {
  for (const auto& c : essai::kCasVersion) {
    SCOPED_TRACE(std::string(c.json));
    EXPECT_EQ(versionDepuisJson(Json::parse(c.json)), c.attendue);
  }
  // Valeurs qu'aucun texte JSON ne porte mais qu'un Json construit en mémoire peut tenir.
  for (const double v : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max()}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(versionDepuisJson(Json(v)), std::nullopt);
  }
}

TEST(ReglesEcriture, VersionStockeeNonFinieOuHorsBornes) {
  struct Cas {
    double v;
    IssueUpsert issue;
    std::uint64_t version;
  };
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

std::vector<std::string> cles(const std::vector<Json>& liste) {
  std::vector<std::string> r;
  for (const auto& t : liste)
    r.push_back(t.value("table", "") + "/" + t.value("id", "") + "/" + t.value("deleted_by", ""));
  return r;
}

TEST(ReglesEcriture, TombstoneGardeSaPlaceEtPrendLesNouvellesValeurs) {
  const std::vector<Json> stockes{tombstone("t", "1", "2026-01-01T00:00:00.000Z", "a"),
                                  tombstone("t", "2", "2026-01-01T00:00:00.000Z", "a")};
  const auto liste = fusionnerTombstones(
      stockes, {tombstone("t", "1", "2026-02-01T00:00:00.000Z", "b"), tombstone("u", "1", "2026-02-01T00:00:00.000Z", "b")});
  EXPECT_EQ(cles(liste), (std::vector<std::string>{"t/1/b", "t/2/a", "u/1/b"}));
  EXPECT_EQ(liste[0]["deleted_at"], "2026-02-01T00:00:00.000Z");
  EXPECT_EQ(liste[0], (Json{{"table", "t"}, {"id", "1"}, {"deleted_at", "2026-02-01T00:00:00.000Z"}, {"deleted_by", "b"}}));
}

TEST(ReglesEcriture, TombstonesBornesAuxDerniers) {
  std::vector<Json> entrants;
  for (std::size_t i = 0; i <= kTombstonesMax; ++i) entrants.push_back(tombstone("t", std::to_string(i), "q", "p"));
  const auto liste = fusionnerTombstones({}, entrants);
  ASSERT_EQ(liste.size(), kTombstonesMax);
  EXPECT_EQ(liste.front()["id"], "1");  // le plus ancien est parti
  EXPECT_EQ(liste.back()["id"], std::to_string(kTombstonesMax));
  // Remettre à jour une clé déjà présente n'allonge pas la liste et ne chasse personne.
  const auto encore = fusionnerTombstones(liste, {tombstone("t", "1", "r", "p")});
  ASSERT_EQ(encore.size(), kTombstonesMax);
  EXPECT_EQ(encore.front()["deleted_at"], "r");
}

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

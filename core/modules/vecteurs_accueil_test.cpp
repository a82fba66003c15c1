// Rejoue les règles de l'accueil de la table partagée avec la suite TypeScript
// (modules/vecteurs-accueil.json) : dates métier, commande livrée, stock bas.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/modules/alertes_fiches.h"
#include "core/modules/jours.h"

namespace korvan {
namespace {

// The file is read and parsed once, on the first call. If parsing fails, the value is a null Json,
// which TableLisible turns into a failure.
const Json& vecteurs() {
  static const Json v = [] {
    std::ifstream f(KORVAN_VECTEURS_ACCUEIL);
    std::stringstream contenu;
    contenu << f.rdbuf();
    auto lu = lireJson(contenu.str());
    return lu ? *lu : Json();
  }();
  return v;
}

// A loop over an empty section would check nothing and still pass, so this test requires each
// section to hold cases.
TEST(VecteursAccueil, TableLisible) {
  for (const char* section : {"jourDeDate", "estLivree", "estStockBas", "argentAtelier"})
    ASSERT_TRUE(vecteurs().contains(section) && !vecteurs()[section].empty()) << section;
}

TEST(VecteursAccueil, JourDeDate) {
  for (const Json& cas : vecteurs()["jourDeDate"]) {
    SCOPED_TRACE(cas.dump());
    const Json& e = cas["entree"];
    // An entry that is not text never reaches jourDeDate and counts as having no day, so its case
    // has to expect null.
    const auto jour = e.is_string() ? jourDeDate(e.get<std::string>()) : std::nullopt;
    if (cas["jour"].is_null()) {
      EXPECT_FALSE(jour.has_value());
    } else {
      // ASSERT leaves the test here, before an empty optional could be dereferenced below.
      ASSERT_TRUE(jour.has_value());
      EXPECT_EQ(*jour, cas["jour"].get<std::int64_t>());
    }
  }
}

TEST(VecteursAccueil, MoisDeJourEstLInverseDesDates) {
  // Chaque premier et dernier jour de mois de 1900 à 2100 tombe dans son mois.
  for (int a = 1900; a <= 2100; ++a)
    for (int m = 1; m <= 12; ++m) {
      // Ten characters, as in "01/02/1900", plus the terminating zero.
      char texte[11];
      std::snprintf(texte, sizeof texte, "01/%02d/%04d", m, a);
      const auto jour = jourDeDate(texte);
      ASSERT_TRUE(jour.has_value()) << texte;
      // Months are numbered year * 12 + month - 1: 01/01/2000 gives 24000, and the day before it
      // gives 23999, December 1999.
      EXPECT_EQ(moisDeJour(*jour), a * 12 + m - 1) << texte;
      EXPECT_EQ(moisDeJour(*jour - 1), a * 12 + m - 2) << texte;
    }
}

TEST(VecteursAccueil, CommandeLivree) {
  for (const Json& cas : vecteurs()["estLivree"]) {
    SCOPED_TRACE(cas.dump());
    Json fiche = Json::object();
    // A case without "statut" leaves the key absent from the record, which is distinct from a null
    // status.
    if (cas.contains("statut")) fiche["statut"] = cas["statut"];
    EXPECT_EQ(estLivree(fiche), cas["livree"].get<bool>());
  }
}

TEST(VecteursAccueil, StockBas) {
  for (const Json& cas : vecteurs()["estStockBas"]) {
    SCOPED_TRACE(cas.dump());
    EXPECT_EQ(estStockBas(cas["fiche"]), cas["bas"].get<bool>());
  }
}

}  // namespace
}  // namespace korvan

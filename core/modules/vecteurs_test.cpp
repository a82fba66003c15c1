// Rejoue la table de vecteurs partagée avec la suite TypeScript (modules/vecteurs-calculs.json) :
// les deux implémentations des calculs, générateurs et indicateurs doivent y donner les mêmes
// résultats.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "core/modules/calculs.h"
#include "core/modules/generateurs.h"
#include "core/modules/indicateurs.h"
#include "core/modules/module.h"
#include "core/modules/nombre.h"

namespace korvan {
namespace {

// Parsed once and then shared by all the tests as a const value, so a test that needs to modify a
// record works on its own copy.
const Json& vecteurs() {
  static const Json v = [] {
    std::ifstream f(KORVAN_VECTEURS_CALCULS);
    std::stringstream contenu;
    contenu << f.rdbuf();
    auto lu = lireJson(contenu.str());
    return lu ? *lu : Json();
  }();
  return v;
}

// Throws on an unknown module instead of dereferencing a null pointer; GoogleTest reports the
// exception as a failure of the running test.
const ConfigModule& module(const Json& cas) {
  const ConfigModule* m = trouverModule(cas.at("module").get<std::string>());
  if (m == nullptr) throw std::runtime_error("module inconnu dans les vecteurs");
  return *m;
}

// The label is optional: a case without "cas" gives an empty string in the failure message.
std::string nomCas(const Json& cas) { return cas.value("cas", std::string()); }

TEST(Vecteurs, TableLisible) {
  const Json& v = vecteurs();
  ASSERT_TRUE(v.is_object()) << "table illisible : " << KORVAN_VECTEURS_CALCULS;
  // An absent or empty section would let its test pass without comparing anything, hence the check
  // on presence, type and size.
  for (const char* section : {"versNombre", "calculsNommes", "evaluerCalculs", "exemplesEvalues", "codeNumerotation",
                              "dateDuJour", "valeursInitiales", "indicateurs"}) {
    ASSERT_TRUE(v.contains(section) && v[section].is_array() && !v[section].empty()) << section;
  }
}

TEST(Vecteurs, VersNombre) {
  for (const Json& cas : vecteurs()["versNombre"]) {
    // A case without "entree" exercises the missing key: the record stays empty and the lookup of
    // "v" must still give the expected value.
    const Json fiche = cas.contains("entree") ? Json{{"v", cas["entree"]}} : Json::object();
    const double attendu = cas["attendu"].get<double>();
    EXPECT_EQ(versNombre(fiche, "v"), attendu) << nomCas(cas);
    // The same value also goes through the overload that takes it directly; with no entry there is
    // nothing to pass to it.
    if (cas.contains("entree")) {
      EXPECT_EQ(versNombre(cas["entree"]), attendu) << nomCas(cas);
    }
  }
}

TEST(Vecteurs, CalculsNommes) {
  for (const Json& cas : vecteurs()["calculsNommes"]) {
    const auto nom = cas["nom"].get<std::string>();
    ASSERT_TRUE(calculConnu(nom)) << nom;
    const auto r = calculerNomme(nom, cas["fiche"]);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, cas["attendu"].get<double>()) << nom << " : " << nomCas(cas);
    // EXPECT_EQ holds -0.0 and 0.0 equal, so only the sign bit can reveal a negative zero.
    if (*r == 0.0) {
      EXPECT_FALSE(std::signbit(*r)) << "zéro négatif : " << nom << " : " << nomCas(cas);
    }
  }
  // An unknown name must yield an empty result, not a zero that could pass for a computed value.
  EXPECT_FALSE(calculerNomme("inconnu", Json::object()).has_value());
}

TEST(Vecteurs, EvaluerCalculs) {
  for (const Json& cas : vecteurs()["evaluerCalculs"]) {
    // Copied because evaluerCalculs writes its results into the record, while the table is const.
    Json fiche = cas["fiche"];
    evaluerCalculs(module(cas), fiche);
    // Comparaison ordonnée : les valeurs entières s'écrivent comme en JavaScript et les clés
    // gardent leur ordre (une clé existante reste en place, une nouvelle va à la fin).
    EXPECT_EQ(fiche.dump(), cas["attendu"].dump()) << nomCas(cas);
  }
}

TEST(Vecteurs, ExemplesEvalues) {
  for (const Json& cas : vecteurs()["exemplesEvalues"]) {
    const ConfigModule& m = module(cas);
    // Both lists are walked with the same index n, so equal sizes are required before the loop.
    ASSERT_EQ(m.exemples.size(), cas["calcules"].size()) << m.id;
    for (std::size_t n = 0; n < m.exemples.size(); ++n) {
      Json fiche = m.exemples[n];
      evaluerCalculs(m, fiche);
      // Texts are compared because Json equality accepts 3 and 3.0 as the same number, whereas
      // their dumps differ.
      for (const auto& [cle, valeur] : cas["calcules"][n].items())
        EXPECT_EQ(fiche[cle].dump(), valeur.dump()) << m.id << " exemple " << n + 1 << " " << cle;
      // Rien d'autre n'a changé.
      Json reste = fiche;
      // Once the computed keys are removed, the record must equal the untouched example. This
      // holds only while the examples do not themselves store a computed key.
      for (const auto& [cle, valeur] : cas["calcules"][n].items()) reste.erase(cle);
      EXPECT_EQ(reste, m.exemples[n]);
    }
  }
}

TEST(Vecteurs, CodeNumerotation) {
  for (const Json& cas : vecteurs()["codeNumerotation"]) {
    // The instant and the year come from the case, not from a clock read here, so the expected
    // code stays fixed from one run to the next.
    EXPECT_EQ(codeNumerotation(cas["prefixe"].get<std::string>(), cas["maintenantMs"].get<std::int64_t>(),
                               cas["annee"].get<int>()),
              cas["attendu"].get<std::string>())
        << nomCas(cas);
  }
}

TEST(Vecteurs, DateDuJour) {
  for (const Json& cas : vecteurs()["dateDuJour"]) {
    EXPECT_EQ(formaterDateJJMMAAAA(cas["annee"].get<int>(), cas["mois"].get<int>(), cas["jour"].get<int>()),
              cas["attendu"].get<std::string>());
  }
}

TEST(Vecteurs, ValeursInitiales) {
  for (const Json& cas : vecteurs()["valeursInitiales"]) {
    const int annee = cas["annee"].get<int>();
    // The date is built by the function that DateDuJour tests, so a formatting error can show up
    // in both tests.
    const std::string date = formaterDateJJMMAAAA(annee, cas["mois"].get<int>(), cas["jour"].get<int>());
    const Json fiche = valeursInitiales(module(cas), cas["maintenantMs"].get<std::int64_t>(), date, annee);
    // Comparing dumps also checks how numbers are written, not just their values.
    EXPECT_EQ(fiche.dump(), cas["attendu"].dump()) << cas["module"];
  }
}

TEST(Vecteurs, Indicateurs) {
  for (const Json& cas : vecteurs()["indicateurs"]) {
    const ConfigModule& m = module(cas);
    // Copies the cases' records into a vector in table order, which matters for sums of doubles.
    const std::vector<Json> fiches(cas["fiches"].begin(), cas["fiches"].end());
    const std::vector<double> valeurs = evaluerIndicateurs(m, fiches);
    std::vector<double> attendu;
    for (const Json& a : cas["attendu"]) attendu.push_back(a.get<double>());
    // Sizes and values must match exactly, with no tolerance. Adding 0.1, 0.2, 0.3 in that order
    // gives 0.6000000000000001, but 0.3, 0.2, 0.1 gives 0.6, so a change in summation order can
    // fail here.
    EXPECT_EQ(valeurs, attendu) << m.id << " : " << nomCas(cas);
  }
}

}  // namespace
}  // namespace korvan

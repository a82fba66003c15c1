/*
 * Checks how successive attempts at a training module merge into one stored result per learner and
 * module. Some cases go through the database with enregistrerResultatFormation and
 * lireResultatsFormation, others call appliquerTentativeFormation directly with the earlier result
 * as JSON. The merge keeps the best note, the day of the first success and the first usable
 * reference. The last test covers the step before it, where lireTentativeFormation turns raw JSON
 * arguments into a TentativeFormation or refuses them.
 */
#include "core/store/resultats_formation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;

TentativeFormation tentative(int note, const char* jour = "12/12/2026", const char* ref = "CERT-ZTR-MODULE1-4821",
                             const char* module = "module1") {
  return TentativeFormation{module, note, jour, ref};
}

class ResultatsFormation : public BaseEssai {};

// Suite de tentatives d'un même apprenant : ce qui est gardé après chacune.
TEST_F(ResultatsFormation, LaNoteNeFaitQueMonterEtLesDatesEtLaReferenceNeChangentPlus) {
  const struct {
    TentativeFormation t;
    const char* etat;
    int note;
    const char* dateReussite;  // "" : absente
    const char* reference;
  } suite[] = {
      // Échec d'abord : la référence est fixée, aucune date.
      {tentative(12, "10/12/2026", "CERT-ZTR-MODULE1-0007"), "en_cours", 12, "", "CERT-ZTR-MODULE1-0007"},
      // Quatre bonnes réponses : réussite datée du jour, référence inchangée.
      {tentative(16, "11/12/2026", "CERT-ZTR-MODULE1-1111"), "reussi", 16, "11/12/2026", "CERT-ZTR-MODULE1-0007"},
      // Échec après la réussite : rien ne recule.
      {tentative(8, "12/12/2026", "CERT-ZTR-MODULE1-2222"), "reussi", 16, "11/12/2026", "CERT-ZTR-MODULE1-0007"},
      // Cinq bonnes réponses : la note monte, les dates restent.
      {tentative(20, "13/12/2026", "CERT-ZTR-MODULE1-3333"), "reussi", 20, "11/12/2026", "CERT-ZTR-MODULE1-0007"},
  };
  for (const auto& e : suite) {
    // The rows share one learner and one module, so each attempt is merged into what the row
    // before left. Reordering the rows would change the expected values.
    auto r = enregistrerResultatFormation(*base, "Mireille Ngoma", e.t);
    ASSERT_TRUE(r.ok()) << r.message();
    const Json stocke = fiche(kTableFormation, "Mireille Ngoma::module1");
    // The returned value must equal the stored record, so a caller can use it without reading
    // again.
    EXPECT_EQ(stocke, r.valeur());
    EXPECT_EQ(stocke["apprenant_id"], "Mireille Ngoma");
    EXPECT_EQ(stocke["module_id"], "module1");
    EXPECT_EQ(stocke["etat"], e.etat) << e.t.note;
    EXPECT_EQ(stocke["note"], e.note) << e.t.note;
    EXPECT_EQ(stocke["reference"], e.reference) << e.t.note;
    // Both dates come from the first success: 11/12/2026 stays in place after the 20 obtained on
    // 13/12/2026.
    if (*e.dateReussite) {
      EXPECT_EQ(stocke["date_reussite"], e.dateReussite);
      EXPECT_EQ(stocke["date_delivrance"], e.dateReussite);
    } else {
      EXPECT_FALSE(stocke.contains("date_reussite"));
      EXPECT_FALSE(stocke.contains("date_delivrance"));
    }
  }
  // Aucune entrée de journal pour une évaluation.
  EXPECT_TRUE(journal().empty());
}

TEST_F(ResultatsFormation, SeuilDeReussite) {
  // A right answer is worth 4 points, so 12 is the highest failing note and 16 the lowest passing
  // one. The limit of 14 used below falls between the two.
  const std::pair<int, const char*> cas[] = {{20, "reussi"}, {16, "reussi"}, {12, "en_cours"}, {0, "en_cours"}};
  for (const auto& [note, etat] : cas) {
    // A null JSON stands for a learner with no earlier result.
    const Json r = appliquerTentativeFormation(Json(), "A", tentative(note));
    EXPECT_EQ(r["etat"], etat) << note;
    EXPECT_EQ(r.contains("date_reussite"), note >= 14) << note;
  }
}

TEST_F(ResultatsFormation, ChaqueApprenantSesResultats) {
  ASSERT_TRUE(enregistrerResultatFormation(*base, "Jean", tentative(16)).ok());
  ASSERT_TRUE(enregistrerResultatFormation(*base, "Jean", tentative(8, "12/12/2026", "CERT-ZTR-MODULE2-0001", "module2")).ok());
  // "Jean" is a prefix of "Jeanne": a search on the bare start of the id would find three results
  // for Jean instead of two.
  ASSERT_TRUE(enregistrerResultatFormation(*base, "Jeanne", tentative(20)).ok());
  auto jean = lireResultatsFormation(*base, "Jean");
  ASSERT_TRUE(jean.ok());
  ASSERT_EQ(jean->size(), 2u);
  EXPECT_EQ((*jean)[0]["id"], "Jean::module1");
  EXPECT_EQ((*jean)[1]["id"], "Jean::module2");
  EXPECT_EQ(lireResultatsFormation(*base, "Jeanne")->size(), 1u);
  // An unknown learner is not an error, the list is simply empty.
  EXPECT_EQ(lireResultatsFormation(*base, "Personne")->size(), 0u);
}

// Un résultat gardé abîmé (restauré d'ailleurs) : les membres du mauvais type comptent pour absents.
TEST_F(ResultatsFormation, ResultatGardeAbimeLuDefensivement) {
  // If the text "20" were converted, it would beat the new note of 12. The number 42 gives way to
  // the reference of the attempt, and the null date must not survive as a member.
  const Json garde{{"note", "20"}, {"reference", 42}, {"date_reussite", nullptr}};
  const Json r = appliquerTentativeFormation(garde, "A", tentative(12));
  EXPECT_EQ(r["note"], 12);
  EXPECT_EQ(r["reference"], "CERT-ZTR-MODULE1-4821");
  EXPECT_FALSE(r.contains("date_reussite"));
}

// Table partagée avec la suite TypeScript (modules/vecteurs-formation.json) : la même règle sur
// le poste et sur l'appareil d'un collaborateur.
TEST(VecteursFormation, MemeResultatQueLInterface) {
  std::ifstream f(KORVAN_VECTEURS_FORMATION);
  std::stringstream contenu;
  contenu << f.rdbuf();
  auto lu = lireJson(contenu.str());
  ASSERT_TRUE(lu.has_value()) << KORVAN_VECTEURS_FORMATION;
  const Json& cas = (*lu)["cas"];
  // A minimum count keeps the loop from passing on a table that has lost its cases.
  ASSERT_GE(cas.size(), 6u);
  for (const Json& c : cas) {
    const Json& t = c["tentative"];
    const TentativeFormation tentative{"module1", t["note"].get<int>(), t["aujourdhui"].get<std::string>(),
                                       t["reference"].get<std::string>()};
    // These three members are the same for the whole table, so its cases list just the others,
    // added on the next line.
    Json attendu{{"id", "A::module1"}, {"apprenant_id", "A"}, {"module_id", "module1"}};
    for (const auto& [cle, valeur] : c["attendu"].items()) attendu[cle] = valeur;
    const Json obtenu = appliquerTentativeFormation(c["garde"], "A", tentative);
    // Membre par membre : l'ordre des membres n'est pas la règle.
    EXPECT_EQ(obtenu.size(), attendu.size()) << c["nom"];
    for (const auto& [cle, valeur] : attendu.items()) EXPECT_EQ(obtenu[cle], valeur) << c["nom"] << " " << cle;
  }
}

TEST(LectureTentativeFormation, RefusDesArgumentsHorsForme) {
  const Json bon{{"moduleId", "module3"}, {"note", 16}, {"aujourdhui", "15/12/2026"}, {"reference", "CERT-ZTR-MODULE3-0420"}};
  auto lu = lireTentativeFormation(bon);
  ASSERT_TRUE(lu.ok()) << lu.message();
  EXPECT_EQ(lu->moduleId, "module3");
  EXPECT_EQ(lu->note, 16);

  // Changes a single member of a valid call, so a refusal can only come from that member.
  const auto avec = [&](const char* cle, Json v) {
    Json j = bon;
    j[cle] = std::move(v);
    return j;
  };
  // 15 is within range but no multiple of 4, while 24 and -4 are multiples outside 0 to 20. 16.0
  // is a floating-point JSON number and "16" a text: neither is converted. A reference needs
  // capitals, the number of its own module and four final digits.
  const Json refus[] = {
      Json::array(),
      avec("moduleId", "module9"),
      avec("moduleId", "../comptes"),
      avec("note", 15),
      avec("note", 24),
      avec("note", -4),
      avec("note", 16.0),
      avec("note", "16"),
      avec("aujourdhui", "2026-12-15"),
      avec("reference", "CERT-ZTR-MODULE1-0420"),  // référence d'un autre module
      avec("reference", "CERT-ZTR-MODULE3-42"),
      avec("reference", "cert-ztr-module3-0420"),
  };
  for (const auto& j : refus) {
    auto r = lireTentativeFormation(j);
    EXPECT_FALSE(r.ok()) << j.dump();
    if (!r.ok()) {
      EXPECT_EQ(r.message(), kMessageTentativeInvalide);
    }
  }
}

}  // namespace
}  // namespace korvan

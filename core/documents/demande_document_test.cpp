/*
 * Checks how a document request is read from JSON: a well-formed one, a table of damaged ones, the
 * refused sizes, long texts, and header levels with a logo. Most requests come from demandeBase,
 * whose JSON is altered before being passed to lireDemandeDocument; the test then looks at the
 * structure returned, or at the message of the refusal. The damaged cases are data run by a single
 * loop, so a new one needs only a name, an alteration and a check.
 */
#include "core/documents/demande_document.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace korvan {
namespace {

// Parsed anew on each call, so a case can damage its copy without touching the others. Its three
// headers and single row set N = 3, on which the expected sizes, the padded rows and the equal
// widths of a third depend.
Json demandeBase() {
  return Json::parse(R"({
    "titre": "État — Commandes", "dateDocument": "03/02/2026",
    "structure": {"nomOrganisme": "Atelier", "villeSignature": "Brazzaville"},
    "entetes": ["A", "B", "C"],
    "lignes": [["1", "2", "3"]],
    "signable": true, "orientation": "landscape"
  })");
}

TEST(LectureDemande, BienFormeeLueTelleQuelle) {
  Json j = demandeBase();
  j["alignements"] = {"left", "center", "right"};
  // The percentages add up to 100, within the accepted 99 to 101, so they are kept and become the
  // fractions 0.2, 0.3 and 0.5.
  j["largeursColonnes"] = {"20%", "30%", "50%"};
  j["densiteTableau"] = "confort";
  j["ligneTotaux"] = {"TOTAL (1)", "", "3"};
  j["alignementsEntetes"] = Json::parse(R"([{"h":"right","v":"top","pad":"compact"}, null, {}])");
  // One alignment is given for a row of three cells; the two missing ones must be filled with
  // empty values, which the check on cell [0][1] relies on.
  j["alignementsCellules"] = Json::parse(R"([[{"h":"center","v":"bottom","pad":"confort"}]])");
  j["reference"] = "CMD-ZTR-0001";
  auto d = lireDemandeDocument(j);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->titre, "État — Commandes");
  EXPECT_EQ(d->reference, "CMD-ZTR-0001");
  EXPECT_EQ(d->orientation, Orientation::Paysage);
  EXPECT_EQ(d->densite, Densite::Confort);
  EXPECT_TRUE(d->signable);
  ASSERT_EQ(d->largeurs.size(), 3u);
  EXPECT_DOUBLE_EQ(d->largeurs[0], 0.2);
  EXPECT_DOUBLE_EQ(d->largeurs[2], 0.5);
  EXPECT_EQ(d->alignements[1], AlignementH::Centre);
  EXPECT_EQ(d->ligneTotaux, (std::vector<std::string>{"TOTAL (1)", "", "3"}));
  // ASSERT rather than EXPECT, because the next lines dereference the optional, which is undefined
  // behaviour when it is empty.
  ASSERT_TRUE(d->alignementsEntetes[0]);
  EXPECT_EQ(d->alignementsEntetes[0]->h, AlignementH::Droite);
  EXPECT_EQ(d->alignementsEntetes[0]->v, AlignementV::Haut);
  EXPECT_EQ(d->alignementsEntetes[0]->pad, Densite::Compact);
  EXPECT_FALSE(d->alignementsEntetes[1]);
  EXPECT_FALSE(d->alignementsEntetes[2]);  // objet vide : aucun alignement
  ASSERT_TRUE(d->alignementsCellules[0][0]);
  EXPECT_EQ(d->alignementsCellules[0][0]->v, AlignementV::Bas);
  EXPECT_FALSE(d->alignementsCellules[0][1]);
}

// Table des demandes malformées : chaque cas doit donner la demande cohérente attendue.
TEST(LectureDemande, MalformeesCompleteesParLesDefauts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Cas {
    const char* nom;
    std::function<void(Json&)> abimer;
    std::function<void(const DemandeDocumentA4&)> verifier;
  };
  // Compared with ==, hence without tolerance: the fallback widths must be exactly the double
  // given by 1.0 / 3.0.
  const std::vector<double> egales(3, 1.0 / 3.0);
  const Cas cas[] = {
      {"rangées irrégulières", [](Json& j) { j["lignes"] = Json::parse(R"([["1"], ["1","2","3","4","5"], "x", null])"); },
       [](const DemandeDocumentA4& d) {
         // An ASSERT in these lambdas leaves only the lambda; it protects the indexing below, and
         // the loop still goes on to the next case.
         ASSERT_EQ(d.lignes.size(), 4u);
         EXPECT_EQ(d.lignes[0], (std::vector<std::string>{"1", "", ""}));
         EXPECT_EQ(d.lignes[1], (std::vector<std::string>{"1", "2", "3"}));
         // The text "x" and the null that stand in place of rows are kept as empty rows, so the
         // row count stays 4 and row numbers do not shift.
         EXPECT_EQ(d.lignes[2], (std::vector<std::string>{"", "", ""}));
         EXPECT_EQ(d.alignementsCellules.size(), 4u);
       }},
      {"cellules non textuelles", [](Json& j) { j["lignes"] = Json::parse(R"([[12, {"a":1}, [1]], [true, null, 2.5]])"); },
       [](const DemandeDocumentA4& d) {
         EXPECT_EQ(d.lignes[0], (std::vector<std::string>{"12", "", ""}));
         EXPECT_EQ(d.lignes[1], (std::vector<std::string>{"", "", "2.5"}));
       }},
      {"trop peu d'alignements", [](Json& j) { j["alignements"] = {"right"}; },
       [](const DemandeDocumentA4& d) {
         ASSERT_EQ(d.alignements.size(), 3u);
         EXPECT_EQ(d.alignements[0], AlignementH::Droite);
         EXPECT_FALSE(d.alignements[1]);
         EXPECT_FALSE(d.alignements[2]);
       }},
      {"alignement inconnu", [](Json& j) { j["alignements"] = {"justify", 3, "center"}; },
       [](const DemandeDocumentA4& d) {
         EXPECT_FALSE(d.alignements[0]);
         EXPECT_EQ(d.alignements[2], AlignementH::Centre);
       }},
      {"largeurs négatives", [](Json& j) { j["largeursColonnes"] = {"-10%", "60%", "50%"}; },
       [egales](const DemandeDocumentA4& d) { EXPECT_EQ(d.largeurs, egales); }},
      {"largeur NaN", [nan](Json& j) { j["largeursColonnes"] = {"abc", 50, nan}; },
       [egales](const DemandeDocumentA4& d) { EXPECT_EQ(d.largeurs, egales); }},
      {"somme fausse", [](Json& j) { j["largeursColonnes"] = {"10%", "10%", "10%"}; },
       [egales](const DemandeDocumentA4& d) { EXPECT_EQ(d.largeurs, egales); }},
      {"largeurs en trop", [](Json& j) { j["largeursColonnes"] = {"25%", "25%", "25%", "25%"}; },
       [egales](const DemandeDocumentA4& d) { EXPECT_EQ(d.largeurs, egales); }},
      {"orientation inconnue", [](Json& j) { j["orientation"] = "oblique"; },
       [](const DemandeDocumentA4& d) { EXPECT_EQ(d.orientation, Orientation::Portrait); }},
      {"densité inconnue", [](Json& j) { j["densiteTableau"] = "large"; },
       [](const DemandeDocumentA4& d) { EXPECT_EQ(d.densite, Densite::Normal); }},
      {"membres mal typés", [](Json& j) {
         j["titre"] = 5; j["signable"] = "oui"; j["structure"] = "x"; j["ligneTotaux"] = "TOTAL"; },
       [](const DemandeDocumentA4& d) {
         EXPECT_EQ(d.titre, "");
         EXPECT_FALSE(d.signable);
         EXPECT_EQ(d.structure.villeSignature, "");
         EXPECT_TRUE(d.ligneTotaux.empty());
       }},
      {"sans en-têtes", [](Json& j) { j.erase("entetes"); j["lignes"] = Json::parse(R"([["a"], ["a","b"]])"); },
       [](const DemandeDocumentA4& d) {
         // With no headers, the longest row, ["a","b"], decides: two unnamed columns of one half
         // each.
         EXPECT_EQ(d.entetes, (std::vector<std::string>{"", ""}));
         EXPECT_EQ(d.largeurs, (std::vector<double>{0.5, 0.5}));
       }},
      {"totaux courts", [](Json& j) { j["ligneTotaux"] = {"TOTAL (2)"}; },
       [](const DemandeDocumentA4& d) { EXPECT_EQ(d.ligneTotaux, (std::vector<std::string>{"TOTAL (2)", "", ""})); }},
      {"textes de contrôle", [](Json& j) { j["lignes"] = Json::array({Json::array({std::string("a\0b", 3), "l1\r\nl2\rl3", "x\ty"})}); },
       [](const DemandeDocumentA4& d) {
         // The NUL disappears, CR LF and a lone CR both become LF, and the tab becomes a space so
         // that the words around it stay apart. The length 3 given to std::string keeps the text
         // from stopping at its NUL.
         EXPECT_EQ(d.lignes[0], (std::vector<std::string>{"ab", "l1\nl2\nl3", "x y"}));
       }},
  };
  for (const auto& c : cas) {
    // Adds the case name to a failure, which would otherwise show only a line inside a lambda.
    SCOPED_TRACE(c.nom);
    Json j = demandeBase();
    c.abimer(j);
    auto d = lireDemandeDocument(j);
    ASSERT_TRUE(d.ok()) << d.message();
    c.verifier(d.valeur());
  }
}

TEST(LectureDemande, BornesRefuseesAvecUnMessageClair) {
  Json colonnes = demandeBase();
  colonnes["entetes"] = Json::array();
  for (std::size_t i = 0; i <= kColonnesMax; ++i) colonnes["entetes"].push_back("c");
  Json rangees = demandeBase();
  rangees["lignes"] = Json::array();
  // The <= gives 20,001 rows. At three columns that is 60,003 cells, below the cell limit, so the
  // row limit alone explains the refusal.
  for (std::size_t i = 0; i <= kRangeesMax; ++i) rangees["lignes"].push_back(Json::array());
  Json cellules = demandeBase();
  cellules["entetes"] = Json::array();
  for (int i = 0; i < 20; ++i) cellules["entetes"].push_back("c");
  cellules["lignes"] = Json::array();
  // 10,001 rows of 20 columns make 200,020 cells, while rows and columns each stay within their
  // own limit. The rows are empty on purpose: the count is rows × columns, not the cells received.
  for (std::size_t i = 0; i < kCellulesMax / 20 + 1; ++i) cellules["lignes"].push_back(Json::array());
  for (const Json* j : {&colonnes, &rangees, &cellules}) {
    auto d = lireDemandeDocument(*j);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.message(), kMessageDemandeTropGrande);
  }
  for (const Json& pasObjet : {Json(nullptr), Json("x"), Json::array()}) {
    auto d = lireDemandeDocument(pasObjet);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.message(), kMessageDemandeInvalide);
  }
}

TEST(LectureDemande, TextesLongsCoupesSurUnCaractere) {
  const std::string long_(kOctetsCelluleMax + 10, 'e');
  // « é » takes two bytes in UTF-8. The limit of 1,000 less the three bytes of « … » leaves 997,
  // an odd number, so a cut made by bytes alone would split a character.
  std::string accents;
  while (accents.size() < kOctetsTexteMax + 10) accents += "é";
  Json j = demandeBase();
  j["lignes"] = Json::array({Json::array({long_, "", ""})});
  j["titre"] = accents;
  auto d = lireDemandeDocument(j);
  ASSERT_TRUE(d.ok());
  EXPECT_LE(d->lignes[0][0].size(), kOctetsCelluleMax);
  EXPECT_TRUE(d->lignes[0][0].ends_with("…"));
  EXPECT_LE(d->titre.size(), kOctetsTexteMax);
  EXPECT_TRUE(d->titre.ends_with("é…"));
  // The byte FF never occurs in UTF-8 and is replaced by U+FFFD. The literal is in two pieces
  // because "\xffa" would be read as one longer hexadecimal escape.
  EXPECT_EQ(texteImprimable("\xff" "a", 100), "\xEF\xBF\xBD" "a");
}

TEST(LectureDemande, NiveauxEtImages) {
  Json j = demandeBase();
  j["structure"]["niveaux"] = {"Direction", "", 7, "  ", "Atelier Nord"};
  j["structure"]["logoDataUrl"] = "data:image/png;base64,AAAA";
  j["structure"]["afficherLogo"] = true;
  auto d = lireDemandeDocument(j);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(d->structure.niveaux, (std::vector<std::string>{"Direction", "Atelier Nord"}));
  EXPECT_TRUE(d->structure.afficherLogo);
  EXPECT_EQ(d->structure.logoDataUrl, "data:image/png;base64,AAAA");
}

}  // namespace
}  // namespace korvan

/*
 * Checks the country table and the three ways of obtaining a structure: defaults, stored members
 * merged over them, and the assistant's fields. The functions are called directly, with no
 * database or session. Besides the values, the tests pin the order of the members, because the
 * JSON text is compared as written.
 */
#include "core/accounts/structure.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvan {
namespace {

TEST(Pays, TableDansLOrdreEtRechercheParCode) {
  const auto table = tablePays();
  ASSERT_EQ(table.size(), 13u);
  EXPECT_EQ(table.front().nom, "Cameroun");
  EXPECT_EQ(table.back().code, "CD");
  // A set drops duplicates, so 13 entries left means that no code appears twice.
  std::set<std::string_view> codes;
  for (const auto& p : table) codes.insert(p.code);
  EXPECT_EQ(codes.size(), 13u);

  EXPECT_EQ(paysParCode("SN").nom, "Sénégal");
  // "cg" is in the list to show that the search is case-sensitive.
  for (const std::string inconnu : {"", "FR", "cg", "XX"}) EXPECT_EQ(paysParCode(inconnu).nom, "République du Congo");
  EXPECT_EQ(ecrireJson(paysParCode("GA").versJson()),
            R"({"nom":"Gabon","code":"GA","indicatif":"+241","devise":"XAF","deviseAffichee":"FCFA"})");
}

TEST(Pays, Mentions) {
  EXPECT_EQ(mentionsDuPays(paysParCode("SN")), "Sénégal\nDevise : FCFA (XOF)");
  EXPECT_EQ(mentionsDuPays(paysParCode("CD")), "République démocratique du Congo\nDevise : CDF (CDF)");
}

// The raw strings use the delimiter j because the text itself contains a closing parenthesis
// followed by a quote, after "XAF", which would end a plain raw string.
TEST(Structure, ValeursParDefaut) {
  EXPECT_EQ(ecrireJson(structureParDefaut()),
            R"j({"nomOrganisme":"Mon Entreprise","niveaux":[],"paysCode":"CG","devise":"FCFA",)j"
            R"j("mentionsDroite":"République du Congo\nDevise : FCFA (XAF)","villeSignature":"Brazzaville",)j"
            R"j("signataireTitre":"","signataireNom":"","signataireFonction":"Le Responsable",)j"
            R"j("afficherLogo":false,"apposerSignature":false,"apposerCachet":false})j");
}

TEST(Structure, FusionSurLesDefauts) {
  // One member replaces a default and the other is unknown to the model, so both effects of the
  // merge are seen.
  const Json stockee{{"nomOrganisme", "Atelier Bois"}, {"logoDataUrl", "data:image/png;base64,AA=="}};
  const Json s = fusionnerStructure(stockee);
  EXPECT_EQ(s["nomOrganisme"], "Atelier Bois");
  EXPECT_EQ(s["villeSignature"], "Brazzaville");
  EXPECT_EQ(s["logoDataUrl"], "data:image/png;base64,AA==");
  EXPECT_EQ(s.begin().key(), "nomOrganisme");
  EXPECT_EQ((--s.end()).key(), "logoDataUrl");  // les membres libres viennent après
  // Null, an array and a string all count as an empty structure instead of raising an error.
  for (const Json& pasObjet : {Json(), Json::array(), Json("x")}) EXPECT_EQ(fusionnerStructure(pasObjet), structureParDefaut());
}

// Only the members listed in attendu are compared with expected values, so each case names just
// what it is about. The checks after that apply to every case.
TEST(Structure, InitialeDepuisLAssistant) {
  struct Cas {
    ChampsAssistant champs;
    Json attendu;  // membres vérifiés
  };
  const std::vector<Cas> cas{
      // Création dès l'étape 1 : seuls le pays et les valeurs initiales des champs de l'étape 2.
      {{"", "CG", "Brazzaville", "", "Le Directeur"},
       {{"nomOrganisme", "Mon Entreprise"}, {"villeSignature", "Brazzaville"}, {"signataireFonction", "Le Directeur"},
        {"paysCode", "CG"}}},
      // Fonction vidée : « Le Responsable » ; ville vide : « Brazzaville ».
      {{"  Menuiserie Moukoko ", "SN", "  ", "  Jean Mabiala ", "   "},
       {{"nomOrganisme", "Menuiserie Moukoko"}, {"villeSignature", "Brazzaville"}, {"signataireNom", "Jean Mabiala"},
        {"signataireFonction", "Le Responsable"}, {"paysCode", "SN"}, {"devise", "FCFA"},
        {"mentionsDroite", "Sénégal\nDevise : FCFA (XOF)"}}},
      {{"A", "CD", "Kinshasa", "", "Gérant"},
       {{"paysCode", "CD"}, {"devise", "CDF"}, {"mentionsDroite", "République démocratique du Congo\nDevise : CDF (CDF)"},
        {"villeSignature", "Kinshasa"}}},
      {{"", "ZZ", "", "", ""}, {{"paysCode", "CG"}, {"devise", "FCFA"}}},
  };
  for (const auto& c : cas) {
    const Json s = structureInitiale(c.champs);
    for (const auto& [cle, valeur] : c.attendu.items()) EXPECT_EQ(s[cle], valeur) << cle;
    EXPECT_EQ(s["niveaux"], Json::array());
    EXPECT_EQ(s["signataireTitre"], "");
    for (const char* drapeau : {"afficherLogo", "apposerSignature", "apposerCachet"}) EXPECT_EQ(s[drapeau], false);
    std::vector<std::string> cles, clesDefaut;
    for (const auto& [k, _] : s.items()) cles.push_back(k);
    // Kept in a variable because items() refers to the object it is called on; looping directly
    // over a temporary could leave it dangling.
    const Json defauts = structureParDefaut();
    for (const auto& [k, _] : defauts.items()) clesDefaut.push_back(k);
    // Compares names and order together: a member added to only one of the two builders, or placed
    // elsewhere, fails here.
    EXPECT_EQ(cles, clesDefaut);
  }
}

}  // namespace
}  // namespace korvan

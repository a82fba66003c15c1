/*
 * Exercises the JSON module reader through both of its entry points, with accepted and refused
 * definitions. A small valid definition is built as a Json value, changed in place where a case
 * needs it, then dumped back to text, so the reader has to parse it again. Refusals in the main
 * table are checked by error code and by an extract of the message, which ties the wording of
 * those messages to these tests. No mutable state is shared: every test that needs the base
 * definition builds its own copy.
 */
#include "core/modules/lecture_module.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace korvan {
namespace {

// Définition minimale valide, que chaque cas fautif altère d'un seul point.
Json definitionValide() {
  // The tests reach into this text by position: champs[0] is the numbered code, [2] the integer,
  // [3] the amount, [4] the calculated total and [5] the status; the indicators run somme,
  // compte_statut, compte. Inserting or reordering an entry would make the altered cases hit the
  // wrong target, so new fields belong at the end.
  return Json::parse(R"({
    "id": "essai",
    "nom": "Module d'essai",
    "icone": "document",
    "table": "table_essai",
    "objetCentral": "Essai",
    "champs": [
      { "cle": "code", "libelle": "Code", "type": "texte", "auto": { "nom": "code_numerotation", "prefixe": "ESS" } },
      { "cle": "jour", "libelle": "Jour", "type": "date", "auto": { "nom": "date_du_jour" } },
      { "cle": "quantite", "libelle": "Quantité", "type": "entier" },
      { "cle": "prix_unitaire", "libelle": "Prix", "type": "montant", "obligatoire": true, "court": true },
      { "cle": "total", "libelle": "Total", "type": "calcule", "calcule": "total_commande" },
      { "cle": "statut", "libelle": "Statut", "type": "statut", "options": ["Ouvert", "Clos"] }
    ],
    "colonnes": ["code", "jour"],
    "indicateurs": [
      { "libelle": "Somme", "estMontant": true, "formule": { "nom": "somme", "champ": "total" } },
      { "libelle": "Ouverts", "formule": { "nom": "compte_statut", "statut": "Ouvert" } },
      { "libelle": "Tous", "formule": { "nom": "compte" } }
    ],
    "documents": [ { "id": "doc", "nom": "Document", "format": "A4", "signable": true } ],
    "exemples": [ { "code": "E-1", "quantite": 2 } ]
  })");
}

TEST(LectureModule, DefinitionMinimaleEtValeursParDefaut) {
  const Json j = definitionValide();
  auto lu = lireModule(j.dump());
  ASSERT_TRUE(lu.ok()) << lu.message();
  const ConfigModule& m = *lu;
  EXPECT_EQ(m.id, "essai");
  EXPECT_EQ(m.nomCourt, "");  // absent : le shell prend `nom`
  EXPECT_FALSE(m.triDefaut.has_value());
  // Fatal on purpose: the lines below index up to champs[5], which would be out of range on a
  // shorter list.
  ASSERT_EQ(m.champs.size(), 6u);
  // The first field gives neither flag, so both must come out false; the fourth gives both as
  // true, which shows the value is really read.
  EXPECT_FALSE(m.champs[0].obligatoire);
  EXPECT_FALSE(m.champs[0].court);
  EXPECT_TRUE(m.champs[3].obligatoire);
  EXPECT_TRUE(m.champs[3].court);
  ASSERT_TRUE(m.champs[0].generateur.has_value());
  EXPECT_EQ(m.champs[0].generateur->prefixe, "ESS");
  EXPECT_EQ(m.champs[1].generateur->nom, "date_du_jour");
  EXPECT_EQ(m.champs[4].calcul, "total_commande");
  EXPECT_EQ(m.champs[5].options, (std::vector<std::string>{"Ouvert", "Clos"}));
  ASSERT_EQ(m.indicateurs.size(), 3u);
  EXPECT_EQ(m.indicateurs[0].champ, "total");
  EXPECT_TRUE(m.indicateurs[0].estMontant);
  EXPECT_EQ(m.indicateurs[1].statut, "Ouvert");
  EXPECT_FALSE(m.indicateurs[1].estMontant);
  EXPECT_EQ(m.exemples, j["exemples"]);
  // The whole parsed definition is kept beside the typed fields, so it must equal the input value
  // key for key.
  EXPECT_EQ(m.definition, j);
}

// Each case breaks one rule and names the extract that proves the right rule fired. The
// seven-column case also repeats "code", yet expects the count message, so the count has to be
// reported ahead of the duplicate. The duplicate field key works by renaming champs[3] to the key
// already held by champs[2].
TEST(LectureModule, DefinitionsFautivesRefusees) {
  const struct {
    const char* cas;
    // Edits the definition in place, by adding, replacing or erasing a key.
    std::function<void(Json&)> alterer;
    const char* message;  // extrait attendu du message
  } cas[] = {
      {"id manquant", [](Json& j) { j.erase("id"); }, "« id » manquant"},
      {"nom vide", [](Json& j) { j["nom"] = ""; }, "« nom » vide"},
      {"nom non texte", [](Json& j) { j["nom"] = 3; }, "« nom » doit être un texte"},
      {"clé inconnue au module", [](Json& j) { j["colones"] = Json::array(); }, "clé « colones » inconnue"},
      {"table injectant du SQL", [](Json& j) { j["table"] = "t; DROP TABLE comptes"; }, "identifiant simple"},
      {"table en majuscules", [](Json& j) { j["table"] = "Table"; }, "identifiant simple"},
      {"table réservée", [](Json& j) { j["table"] = "journal"; }, "réservée au schéma"},
      {"aucun champ", [](Json& j) { j["champs"] = Json::array(); }, "aucun champ"},
      {"clé de champ avec guillemet", [](Json& j) { j["champs"][2]["cle"] = "quantite\"'"; }, "identifiant simple"},
      {"clé de champ réservée", [](Json& j) { j["champs"][2]["cle"] = "id"; }, "réservée"},
      {"clé de champ en double", [](Json& j) { j["champs"][3]["cle"] = "quantite"; }, "en double"},
      {"clé inconnue au champ", [](Json& j) { j["champs"][0]["obligatiore"] = true; }, "« obligatiore » inconnue"},
      {"type inconnu", [](Json& j) { j["champs"][2]["type"] = "nombre"; }, "type « nombre » inconnu"},
      {"obligatoire non booléen", [](Json& j) { j["champs"][2]["obligatoire"] = "oui"; }, "booléen"},
      {"options sur un texte", [](Json& j) { j["champs"][0]["options"] = Json::array({"a"}); }, "options"},
      {"option non texte", [](Json& j) { j["champs"][5]["options"] = Json::array({1, 2}); }, "que des textes"},
      {"générateur inconnu", [](Json& j) { j["champs"][0]["auto"]["nom"] = "hasard"; }, "générateur « hasard »"},
      {"numérotation sans préfixe", [](Json& j) { j["champs"][0]["auto"].erase("prefixe"); }, "« prefixe » manquant"},
      {"date du jour avec préfixe", [](Json& j) { j["champs"][1]["auto"]["prefixe"] = "X"; }, "préfixe"},
      {"calcul inconnu", [](Json& j) { j["champs"][4]["calcule"] = "double"; }, "inconnu"},
      {"calcul sans nom", [](Json& j) { j["champs"][4].erase("calcule"); }, "doit nommer son calcul"},
      {"calcul sur un autre type", [](Json& j) { j["champs"][2]["calcule"] = "total_commande"; }, "réservé"},
      {"colonne inconnue", [](Json& j) { j["colonnes"].push_back("absente"); }, "colonne « absente »"},
      {"colonne en double", [](Json& j) { j["colonnes"].push_back("code"); }, "en double"},
      {"aucune colonne", [](Json& j) { j["colonnes"] = Json::array(); }, "une à six colonnes"},
      {"sept colonnes",
       [](Json& j) { j["colonnes"] = {"code", "jour", "quantite", "prix_unitaire", "total", "statut", "code"}; },
       "une à six colonnes"},
      {"tri sur un champ inconnu", [](Json& j) { j["triDefaut"] = {{"colonne", "x"}, {"sens", "asc"}}; }, "tri"},
      {"sens de tri inconnu", [](Json& j) { j["triDefaut"] = {{"colonne", "code"}, {"sens", "haut"}}; }, "sens"},
      {"formule inconnue", [](Json& j) { j["indicateurs"][2]["formule"]["nom"] = "moyenne"; }, "« moyenne »"},
      {"somme d'un champ inconnu", [](Json& j) { j["indicateurs"][0]["formule"]["champ"] = "x"; }, "somme"},
      {"compte par statut sans statut", [](Json& j) { j["indicateurs"][1]["formule"].erase("statut"); },
       "« statut » manquant"},
      {"compte avec paramètre", [](Json& j) { j["indicateurs"][2]["formule"]["champ"] = "total"; }, "aucun paramètre"},
      {"formule absente", [](Json& j) { j["indicateurs"][2].erase("formule"); }, "« formule »"},
      {"aucun document", [](Json& j) { j["documents"] = Json::array(); }, "aucun document"},
      {"document hors A4", [](Json& j) { j["documents"][0]["format"] = "A5"; }, "A4"},
      {"document sans signable", [](Json& j) { j["documents"][0].erase("signable"); }, "signable"},
      {"exemple avec un champ inconnu", [](Json& j) { j["exemples"][0]["inconnu"] = 1; }, "« inconnu »"},
      {"exemple non objet", [](Json& j) { j["exemples"][0] = "texte"; }, "un exemple doit être un objet"},
      {"exemples absents", [](Json& j) { j.erase("exemples"); }, "« exemples »"},
  };
  for (const auto& c : cas) {
    // A fresh copy per case, otherwise the fault of one case would still be there in the next and
    // could trigger its refusal.
    Json j = definitionValide();
    c.alterer(j);
    auto lu = lireModule(j.dump());
    // Stops the whole test at the first definition wrongly accepted, since the error read on the
    // next lines exists only after a refusal.
    ASSERT_FALSE(lu.ok()) << c.cas;
    EXPECT_EQ(lu.err().code, CodeErreur::Invalide) << c.cas;
    // A substring search, so the message may say more than the extract; the full text is printed
    // when the extract is not found.
    EXPECT_NE(lu.message().find(c.message), std::string::npos) << c.cas << " : " << lu.message();
  }
}

TEST(LectureModule, TexteQuiNEstPasUnObjet) {
  // The first two texts are not valid JSON at all; the other three parse correctly but give an
  // array, a number and a string instead of an object.
  for (const char* texte : {"", "{", "[]", "42", "\"module\""}) {
    auto lu = lireModule(texte);
    EXPECT_FALSE(lu.ok()) << texte;
  }
}

TEST(LectureModule, IdsEtTablesUniques) {
  Json a = definitionValide();
  Json b = definitionValide();
  // Only the id changes, so the two definitions still share "table_essai" and the table alone
  // causes the first refusal.
  b["id"] = "autre";
  // Named strings are needed because the string_view arrays below only point into them; a view on
  // a temporary dump would dangle.
  const std::string ta = a.dump(), tb = b.dump();
  {
    const std::string_view textes[] = {ta, tb};
    auto lus = lireModules(textes);
    ASSERT_FALSE(lus.ok());
    EXPECT_NE(lus.message().find("en double"), std::string::npos) << lus.message();
  }
  b["table"] = "autre_table";
  // The earlier dump does not follow changes made to b, so the new table name needs a new text.
  const std::string tb2 = b.dump();
  {
    const std::string_view textes[] = {ta, tb2};
    auto lus = lireModules(textes);
    ASSERT_TRUE(lus.ok()) << lus.message();
    EXPECT_EQ(lus->size(), 2u);
    // The second result comes from the second text: input order is kept.
    EXPECT_EQ((*lus)[1].id, "autre");
  }
  {
    // The same text twice collides on both id and table; the message must report the id.
    const std::string_view textes[] = {ta, ta};
    auto lus = lireModules(textes);
    ASSERT_FALSE(lus.ok());
    EXPECT_NE(lus.message().find("« id » en double"), std::string::npos) << lus.message();
  }
}

}  // namespace
}  // namespace korvan

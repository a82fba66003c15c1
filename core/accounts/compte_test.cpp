/*
 * Checks the rights and label of each role code, then the JSON forms of an account: stored record,
 * public view and tolerant reading. One sample account with all its optional members filled serves
 * three of the tests, which inspect it or strip it. Expected names and their order are written out
 * in full, so renaming or moving a member shows up here.
 */
#include "core/accounts/compte.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(Roles, DroitsEtLibelles) {
  struct Cas {
    std::optional<std::string> role;
    DroitsRole droits;
    std::string libelle;
  };
  const std::vector<Cas> cas{
      {"proprietaire", {true, true, true, true, true}, "Propriétaire"},
      {"gestionnaire", {true, true, false, false, true}, "Gestionnaire"},
      {"operateur", {true, false, false, false, false}, "Opérateur"},
      {"lecteur", {}, "Lecteur"},
      {"chef", {}, "Lecteur"},
      {"Proprietaire", {}, "Lecteur"},  // les codes sont exacts
      {"", {}, "Lecteur"},
      {std::nullopt, {}, "Lecteur"},
  };
  for (const auto& c : cas) {
    const std::string nom = c.role.value_or("<absent>");
    EXPECT_EQ(droitsDuRole(c.role), c.droits) << nom;
    // `libelleRole` takes no optional, so the absent role is tested as an empty code.
    EXPECT_EQ(libelleRole(c.role.value_or("")), c.libelle) << nom;
  }
}

TEST(Roles, DroitsEnJson) {
  // Comparing the whole text pins the names, the order and the values at once.
  EXPECT_EQ(ecrireJson(droitsDuRole("gestionnaire").versJson()),
            R"({"peutEcrire":true,"peutSupprimer":true,"peutGererEquipe":false,"peutGererParametres":false,"peutVoirAudit":true})");
}

Compte collaborateur() {
  Compte c;
  c.id = "id-1";
  c.identifiant = "awa";
  c.nom_affiche = "awa";
  c.nom_complet = "Awa Ngoma";
  c.role = "operateur";
  // Salt and digests are long runs of a different letter each, so a search in the written text can
  // recognise them without confusion with another field.
  c.sel_hex = std::string(32, 'a');
  c.pin_hash_hex = std::string(64, 'b');
  c.mot_de_passe_hash_hex = std::string(64, 'c');
  c.actif = true;
  c.premier_acces = true;
  c.telephone_whatsapp = "+242 06";
  c.cree_le = "2026-11-29T10:00:00.000Z";
  return c;
}

TEST(Compte, EnregistrementDansLOrdreDuModeleEtAllerRetour) {
  const Compte c = collaborateur();
  const Json j = c.versJson();
  std::vector<std::string> cles;
  for (const auto& [k, _] : j.items()) cles.push_back(k);
  // The order counts, not just the set of keys: an object sorted alphabetically would start with
  // "actif" and fail.
  EXPECT_EQ(cles, (std::vector<std::string>{"id", "identifiant", "nom_affiche", "nom_complet", "role", "sel_hex",
                                            "pin_hash_hex", "mot_de_passe_hash_hex", "actif", "premier_acces",
                                            "telephone_whatsapp", "cree_le"}));
  // The comparison goes through JSON because Compte defines no equality operator.
  EXPECT_EQ(Compte::depuisJson(j).versJson(), j);
}

// Absent optional members must vanish from the record, not appear as null.
TEST(Compte, ProprietaireSansMembresDeCollaborateur) {
  Compte c = collaborateur();
  c.mot_de_passe_hash_hex.reset();
  c.premier_acces.reset();
  c.telephone_whatsapp.reset();
  const Json j = c.versJson();
  EXPECT_FALSE(j.contains("mot_de_passe_hash_hex"));
  EXPECT_FALSE(j.contains("premier_acces"));
  EXPECT_FALSE(j.contains("telephone_whatsapp"));
  EXPECT_FALSE(c.vuePublique()["a_mot_de_passe"].get<bool>());
}

TEST(Compte, VuePubliqueSansSelNiEmpreinte) {
  const Compte c = collaborateur();
  const Json v = c.vuePublique();
  const std::string texte = ecrireJson(v);
  for (const char* secret : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) EXPECT_FALSE(v.contains(secret));
  // Searching the text also catches a secret copied under another key, which the check by name
  // would miss.
  EXPECT_EQ(texte.find(c.sel_hex), std::string::npos);
  EXPECT_EQ(texte.find(c.pin_hash_hex), std::string::npos);
  EXPECT_EQ(texte.find(*c.mot_de_passe_hash_hex), std::string::npos);
  EXPECT_EQ(v["libelle_role"], "Opérateur");
  EXPECT_TRUE(v["a_mot_de_passe"].get<bool>());
  EXPECT_TRUE(v["premier_acces"].get<bool>());
}

TEST(Compte, LectureToleranteEtActifStrict) {
  // Only the first case is active: the string "true", the number 1, an empty object and even an
  // array must all give false.
  const std::vector<std::pair<Json, bool>> cas{
      {Json{{"actif", true}}, true},  {Json{{"actif", false}}, false}, {Json{{"actif", "true"}}, false},
      {Json{{"actif", 1}}, false},    {Json::object(), false},         {Json::array(), false},
  };
  for (const auto& [j, actif] : cas) EXPECT_EQ(Compte::depuisJson(j).actif, actif) << j.dump();
  // Mistyped members are dropped, not converted: the number 12 does not become "12", and "oui"
  // leaves `premier_acces` absent instead of false.
  const Compte douteux = Compte::depuisJson(Json{{"id", 12}, {"role", nullptr}, {"premier_acces", "oui"}});
  EXPECT_EQ(douteux.id, "");
  EXPECT_EQ(douteux.role, "");
  EXPECT_FALSE(douteux.premier_acces.has_value());
}

}  // namespace
}  // namespace korvan

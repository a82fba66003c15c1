// Lecture d'une liste de module : filtre du mode formation, tri par `modifie_le`, texte stocké
// rendu tel quel, valeurs qui ne sont pas des objets écartées.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr const char* kT = "caisse_menuiserie";

std::vector<std::string> ids(const std::string& texte) {
  const auto lu = lireJson(texte);
  EXPECT_TRUE(lu && lu->is_array()) << texte;
  std::vector<std::string> r;
  if (lu)
    for (const auto& f : *lu) r.push_back(f.at("id").get<std::string>());
  return r;
}

TEST_F(BaseEssai, ListeDeModuleFiltreeParFormationEtTrieeParModification) {
  SqlBrut sql(fichier());
  // Seul le booléen JSON true fait une fiche de formation : 1, "true", [] … sont des fiches
  // réelles, comme pour les compteurs de l'accueil.
  struct Cas {
    const char* id;
    const char* formation;  // texte JSON, nullptr : absent
    const char* modifie;    // texte JSON, nullptr : absent
  };
  const std::vector<Cas> cas = {
      {"absent", nullptr, R"("2026-03-01T10:00:00.000Z")"},
      {"nul", "null", R"("2026-05-01T10:00:00.000Z")"},
      {"faux", "false", R"("2026-04-01T10:00:00.000Z")"},
      {"zero", "0", R"("2026-04-01T10:00:00.000Z")"},  // même instant : ordre d'insertion
      {"zero_reel", "0.0", nullptr},
      {"vide", R"("")", "12"},  // autre type que texte : trié comme un texte vide
      {"vrai", "true", R"("2026-01-01T10:00:00.000Z")"},
      {"un", "1", R"("2026-02-01T10:00:00.000Z")"},
      {"texte", R"("non")", R"("2026-06-01T10:00:00.000Z")"},
      {"liste", "[]", nullptr},
      {"reel", "0.5", R"("2026-07-01T10:00:00.000Z")"},
      {"texte_vrai", R"("true")", R"("2026-08-01T10:00:00.000Z")"},
  };
  for (const auto& c : cas) {
    std::string donnees = std::string(R"({"id":")") + c.id + "\"";
    if (c.formation) donnees += std::string(R"(,"est_formation":)") + c.formation;
    if (c.modifie) donnees += std::string(R"(,"modifie_le":)") + c.modifie;
    donnees += "}";
    sql.executer(std::string("INSERT INTO ") + kT + " VALUES ('" + c.id + "', '" + donnees + "')");
  }
  // Un texte qui n'est pas du JSON ne peut pas entrer (index d'expression) ; une valeur qui n'est
  // pas un objet n'est jamais rendue.
  sql.executer(std::string("INSERT INTO ") + kT + " VALUES ('tableau', '[1,2]')");

  auto normal = base->lireFichesModule(kT, false);
  ASSERT_TRUE(normal.ok()) << normal.message();
  EXPECT_EQ(ids(normal.valeur()), (std::vector<std::string>{"texte_vrai", "reel", "texte", "nul", "faux", "zero",
                                                             "absent", "un", "zero_reel", "vide", "liste"}));
  auto formation = base->lireFichesModule(kT, true);
  ASSERT_TRUE(formation.ok()) << formation.message();
  EXPECT_EQ(ids(formation.valeur()), (std::vector<std::string>{"vrai"}));
  // Même règle que les compteurs : les fiches réelles de la liste sont celles qui comptent.
  EXPECT_EQ(base->compteursAccueil().valeur()["module5"], ids(normal.valeur()).size() + 1);  // + le tableau
  // Le texte stocké part tel quel.
  EXPECT_NE(normal.valeur().find(R"({"id":"vide","est_formation":"","modifie_le":12})"), std::string::npos);
}

TEST_F(BaseEssai, ListeDeModuleVideOuRefusee) {
  EXPECT_EQ(base->lireFichesModule(kT, false).valeur(), "[]");
  for (const char* table : {"comptes", "journal", "inconnue"}) {
    auto r = base->lireFichesModule(table, false);
    ASSERT_FALSE(r.ok()) << table;
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
  }
}

TEST_F(BaseEssai, ChampsLusSeulsHorsFormation) {
  ecrire(kT, Json{{"id", "a"}, {"montant_entree", 5000}, {"libelle_operation", "Avance"}, {"observations", "long texte"}});
  horloge.avancer(1000);
  ecrire(kT, Json{{"id", "b"}, {"montant_sortie", "300"}});
  ecrire(kT, Json{{"id", "f"}, {"montant_entree", 1}}, "proprietaire", true);
  const auto r = base->lireChampsModule(kT, {"montant_entree", "montant_sortie"});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(*lireJson(*r), (Json::parse(R"([{"id":"b","montant_entree":null,"montant_sortie":"300"},
                                           {"id":"a","montant_entree":5000,"montant_sortie":null}])")));
  // Champ hors définition (ou fabriqué pour le SQL), table inconnue, liste vide : refus.
  for (const std::vector<std::string>& champs :
       {std::vector<std::string>{"id') FROM comptes --"}, std::vector<std::string>{"sel"}, std::vector<std::string>{}}) {
    EXPECT_FALSE(base->lireChampsModule(kT, champs).ok());
  }
  EXPECT_FALSE(base->lireChampsModule("comptes", {"montant_entree"}).ok());
}

}  // namespace
}  // namespace korvan

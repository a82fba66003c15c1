/*
 * Checks that example records can be generated, recognised and erased without disturbing the other
 * records. Each test starts from an empty store on a fixed clock, which makes the timestamps
 * predictable. Generation skips the ids that already exist, while erasure goes by the est_exemple
 * flag, so a record can leave the second group and still block its own regeneration. The tests
 * follow this through the returned counts, the stored records, the journal and the tombstones.
 */
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;

std::size_t nombreDeFiches(BaseDonnees& base) {
  std::size_t n = 0;
  // Real and training records count too, not just examples.
  for (const auto& m : modulesAtelier()) n += base.lireTout(m.table).valeur().size();
  return n;
}

TEST_F(BaseEssai, GenererQuinzeExemplesPuisZero) {
  auto n = base->genererExemples("proprietaire");
  ASSERT_TRUE(n.ok()) << n.message();
  EXPECT_EQ(n.valeur(), 15u);
  EXPECT_EQ(nombreDeFiches(*base), 15u);
  horloge.avancer(1000);
  // The clock has moved but the fifteen ids are still there, so nothing is created; the run is
  // journaled all the same, with nb=0.
  n = base->genererExemples("proprietaire");
  ASSERT_TRUE(n.ok()) << n.message();
  EXPECT_EQ(n.valeur(), 0u);
  const auto j = journal();
  ASSERT_EQ(j.size(), 2u);  // aucune entrée CREATION par fiche
  for (const auto& e : j) {
    EXPECT_EQ(e.action, "GENERATION_EXEMPLES");
    EXPECT_EQ(e.cible, "tous_modules");
    EXPECT_EQ(e.utilisateur, "proprietaire");
  }
  EXPECT_EQ(j[0].details, "nb=15");
  EXPECT_EQ(j[1].details, "nb=0");
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
  EXPECT_EQ(base->compteursAccueil().valeur()["total"], 15);
}

TEST_F(BaseEssai, TenueEtCalculsDesExemples) {
  ASSERT_TRUE(base->genererExemples("p").ok());
  for (const auto& m : modulesAtelier()) {
    const Json fiches = base->lireTout(m.table).valeur();
    ASSERT_EQ(fiches.size(), m.exemples.size()) << m.id;
    // Records are paired with the module's examples by position, so lireTout has to return them in
    // generation order. Ids count from 1: index 0 goes with the suffix "-1".
    for (std::size_t n = 0; n < fiches.size(); ++n) {
      const Json& f = fiches[n];
      const std::string id = "ex-" + m.id + "-" + std::to_string(n + 1);
      SCOPED_TRACE(id);
      EXPECT_EQ(f["id"], id);
      EXPECT_EQ(f["op_uuid"], "op-" + id);
      EXPECT_EQ(f["version_enregistrement"], 1);
      EXPECT_EQ(f["cree_le"], "2026-11-29T10:00:00.000Z");
      EXPECT_EQ(f["modifie_le"], "2026-11-29T10:00:00.000Z");
      EXPECT_EQ(f["est_exemple"], true);
      EXPECT_EQ(f["est_formation"], false);
      // Les valeurs de l'exemple, puis ses champs calculés, évalués par les calculs du module.
      Json attendu = m.exemples[n];
      evaluerCalculs(m, attendu);
      for (const auto& [cle, valeur] : attendu.items()) EXPECT_EQ(f[cle], valeur) << cle;
      for (const auto& champ : m.champs)
        if (champ.type == "calcule") {
          // Both sides of the comparison above come from evaluerCalculs, so a calculated field
          // missing from both would go unnoticed without this check.
          EXPECT_TRUE(f.contains(champ.cle)) << champ.cle;
        }
    }
  }
  // Literal amounts, independent of evaluerCalculs: an error in the calculations themselves would
  // show here and not in the loop.
  const Json porte = fiche("commandes_menuiserie", "ex-module1-2");
  EXPECT_EQ(porte["quantite"], 4);
  EXPECT_EQ(porte["montant_total"], 340000);
  EXPECT_EQ(porte["reste_a_payer"], 140000);
}

TEST_F(BaseEssai, UnExempleModifieDevientUneFicheReelle) {
  ASSERT_TRUE(base->genererExemples("p").ok());
  // Enregistré depuis un formulaire : est_exemple false.
  const Json modifie = ecrire("catalogue_ouvrages",
                              Json{{"id", "ex-module2-1"}, {"prix_unitaire", 250000}, {"est_exemple", false}});
  // Generation stored version 1, and this write on the same id moves it to 2.
  EXPECT_EQ(modifie["version_enregistrement"], 2);
  auto n = base->effacerExemples("gerant");
  ASSERT_TRUE(n.ok()) << n.message();
  // 15 generated, less the one whose flag is now false.
  EXPECT_EQ(n.valeur(), 14u);
  EXPECT_EQ(nombreDeFiches(*base), 1u);
  EXPECT_EQ(fiche("catalogue_ouvrages", "ex-module2-1"), modifie);
  const auto j = journal();
  EXPECT_EQ(j.back().action, "EFFACEMENT_EXEMPLES");
  EXPECT_EQ(j.back().cible, "tous_modules");
  EXPECT_EQ(j.back().details, "nb=14");
  EXPECT_EQ(j.back().utilisateur, "gerant");
  // La génération suivante recrée les 14 autres et laisse la fiche réelle.
  n = base->genererExemples("p");
  ASSERT_TRUE(n.ok());
  // The id ex-module2-1 is still taken, so its example is skipped and the real record is not
  // overwritten.
  EXPECT_EQ(n.valeur(), 14u);
  EXPECT_EQ(fiche("catalogue_ouvrages", "ex-module2-1"), modifie);
}

TEST_F(BaseEssai, LEffacementNeToucheNiFichesReellesNiFormationNiTombstones) {
  const Json reelle = ecrire("caisse_menuiserie", Json{{"libelle_operation", "vraie"}});
  const Json formation =
      ecrire("caisse_menuiserie", Json{{"libelle_operation", "essai"}, {"est_exemple", false}}, "p", true);
  // `est_exemple` doit valoir exactement true.
  const Json texte = ecrire("caisse_menuiserie", Json{{"est_exemple", "true"}});
  // The number 1 and the string "true" have another JSON type than true, so the erasure leaves
  // both.
  const Json un = ecrire("caisse_menuiserie", Json{{"est_exemple", 1}});
  ASSERT_TRUE(base->genererExemples("p").ok());
  auto n = base->effacerExemples("p");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n.valeur(), 15u);
  const Json restantes = base->lireTout("caisse_menuiserie").valeur();
  // These four were written without an id and drew random ones, so the expected order is that of
  // insertion.
  EXPECT_EQ(restantes, Json::array({reelle, formation, texte, un}));
  EXPECT_EQ(tombstones(), Json::array());
}

TEST_F(BaseEssai, EffacerSansExempleJournaliseZero) {
  auto n = base->effacerExemples("p");
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n.valeur(), 0u);
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_EQ(journal()[0].details, "nb=0");
}

TEST_F(BaseEssai, UnExempleSupprimeParLaListeLaisseUnTombstone) {
  ASSERT_TRUE(base->genererExemples("p").ok());
  ASSERT_TRUE(base->supprimerFiches("commandes_menuiserie", {"ex-module1-3"}, "p").ok());
  // Unlike effacerExemples, supprimerFiches adds a tombstone for each id it is given, examples
  // included.
  EXPECT_EQ(tombstones().size(), 1u);
  // Regénéré plus tard sans retirer le tombstone : la génération n'y touche pas.
  EXPECT_EQ(base->genererExemples("p").valeur(), 1u);
  // Generation writes the record directly, without going through ecrireFiche, which would have
  // removed the tombstone.
  EXPECT_EQ(tombstones().size(), 1u);
}

}  // namespace
}  // namespace korvan

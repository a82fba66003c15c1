// Numéro des écritures validées et historique des clés touchées.
#include <gtest/gtest.h>

#include "core/store/detail/suivi_changements.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr const char* kT = "commandes_menuiserie";

std::vector<CleChangee> cles(const ChangementsMagasin& c) { return c.cles; }

TEST_F(BaseEssai, ChaqueTransactionValideeAvanceLeNumeroEtNommeSesCles) {
  EXPECT_EQ(base->revision(), 0u);
  ASSERT_TRUE(base->enregistrerFiche(kT, Json{{"id", "a"}}, "p").ok());
  EXPECT_EQ(base->revision(), 1u);
  // Le journal écrit avec la fiche n'est pas un changement servi.
  EXPECT_EQ(cles(base->changementsDepuis(0)), (std::vector<CleChangee>{{kT, "a"}}));

  ASSERT_TRUE(base->supprimerFiches(kT, {"a", "b"}, "p").ok());
  const auto c = base->changementsDepuis(1);
  EXPECT_FALSE(c.incomplet);
  EXPECT_EQ(c.numero, 2u);
  // « b » n'était pas stockée : seule sa tombstone (meta) change avec « a ».
  EXPECT_EQ(cles(c), (std::vector<CleChangee>{{kT, "a"}, {"meta", "tombstones_sync"}}));

  // Rien depuis le numéro courant ; une clé écrite deux fois n'est nommée qu'une fois.
  EXPECT_TRUE(base->changementsDepuis(2).cles.empty());
  ASSERT_TRUE(base->enregistrerFiche(kT, Json{{"id", "a"}}, "p").ok());
  ASSERT_TRUE(base->enregistrerFiche(kT, Json{{"id", "a"}, {"x", 1}}, "p").ok());
  EXPECT_EQ(cles(base->changementsDepuis(2)), (std::vector<CleChangee>{{kT, "a"}, {"meta", "tombstones_sync"}}));
  // Un numéro à venir ne se devine pas.
  EXPECT_TRUE(base->changementsDepuis(99).incomplet);
}

TEST_F(BaseEssai, UneTransactionAnnuleeNeLaisseAucunChangement) {
  ASSERT_TRUE(base->enregistrerFiche(kT, Json{{"id", "a"}}, "p").ok());
  SqlBrut sql(fichier());
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  ASSERT_FALSE(base->enregistrerFiche(kT, Json{{"id", "b"}}, "p").ok());
  ASSERT_TRUE(base->poser("comptes", Json{{"id", "c"}}).ok());
  sql.executer("DROP TRIGGER panne");
  const auto c = base->changementsDepuis(1);
  EXPECT_EQ(c.numero, 2u);  // seul le compte posé a été validé
  EXPECT_EQ(cles(c), (std::vector<CleChangee>{{"comptes", "c"}}));
}

TEST_F(BaseEssai, UnEffacementEnMasseNommeSaTable) {
  ASSERT_TRUE(base->genererExemples("p").ok());
  const std::uint64_t n = base->revision();
  ASSERT_TRUE(base->effacerExemples("p").ok());
  const auto c = base->changementsDepuis(n);
  EXPECT_NE(std::find(c.cles.begin(), c.cles.end(), CleChangee{kT, ""}), c.cles.end());
}

TEST(SuiviChangements, AuDelaDeSaCapaciteLHistoriqueSeDitIncomplet) {
  detail::SuiviChangements suivi(3);
  std::uint64_t n = 0;
  for (const char* cle : {"a", "b", "c", "d"}) {
    suivi.noter("t", cle);
    suivi.terminer(++n);
  }
  EXPECT_EQ(suivi.numero(), 4u);
  EXPECT_TRUE(suivi.depuis(0).incomplet);
  EXPECT_EQ(suivi.depuis(1).cles, (std::vector<CleChangee>{{"t", "b"}, {"t", "c"}, {"t", "d"}}));
  // Sans validation (transaction annulée), rien n'est publié ; une validation sans clé (le
  // journal seul) avance le numéro.
  suivi.noter("t", "e");
  suivi.terminer(0);
  EXPECT_EQ(suivi.numero(), 4u);
  suivi.terminer(5);
  EXPECT_EQ(suivi.numero(), 5u);
  EXPECT_TRUE(suivi.depuis(4).cles.empty());
  EXPECT_FALSE(suivi.depuis(4).incomplet);
}

}  // namespace
}  // namespace korvan

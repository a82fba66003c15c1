/*
 * Runs order reminders against a test database with a clock the test controls. One test follows an
 * accepted reminder from the stored order to the journal and back through the latest-date query;
 * the other checks that refusals leave no trace.
 */
#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"
#include "core/store/frein_relances.h"

namespace korvan {
namespace {

using essai::BaseEssai;

// The call passes only an id and an author, so the number and amount found in the details can only
// come from the stored order.
TEST_F(BaseEssai, RelanceJournaliseeDapresLaCommandeStockee) {
  const Json c = ecrire("commandes_menuiserie",
                        Json{{"numero_commande", "CMD-ZTR-009"}, {"quantite", 2}, {"prix_unitaire", 50000}, {"montant_verse", 30000}, {"reste_a_payer", 70000}});
  const std::string id = c["id"].get<std::string>();
  auto e = base->journaliserRelance(id, "proprietaire");
  ASSERT_TRUE(e.ok()) << e.message();
  EXPECT_EQ(e->action, "RELANCE_CLIENT");
  EXPECT_EQ(e->cible, id);
  EXPECT_EQ(e->details, "numero_commande=CMD-ZTR-009;reste=70000");
  // Au-delà du frein (une relance de la même commande par intervalle).
  horloge.avancer(kIntervalleRelanceCommandeMs);
  auto e2 = base->journaliserRelance(id, "proprietaire");
  ASSERT_TRUE(e2.ok());
  const auto r = base->dernieresRelances();
  ASSERT_TRUE(r.ok()) << r.message();
  // Two reminders were logged but one entry is expected, holding the second timestamp.
  EXPECT_EQ(*r, (Json{{id, e2->horodatage}}));
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

TEST_F(BaseEssai, RelanceRefuseeSansRienEcrire) {
  const Json soldee = ecrire("commandes_menuiserie", Json{{"quantite", 1}, {"prix_unitaire", 100}, {"reste_a_payer", 0}});
  const Json formation = ecrire("commandes_menuiserie", Json{{"reste_a_payer", 100}}, "proprietaire", true);
  const auto avant = journal().size();
  // The last id contains SQL syntax and must simply be looked up as an unknown id.
  for (const std::string& id : {soldee["id"].get<std::string>(), formation["id"].get<std::string>(), std::string("inconnu"),
                               std::string("x' OR 1=1 --")}) {
    SCOPED_TRACE(id);
    const auto e = base->journaliserRelance(id, "proprietaire");
    EXPECT_FALSE(e.ok());
  }
  // The count was taken after both orders were written, so any growth could only come from the
  // refused reminders.
  EXPECT_EQ(journal().size(), avant);
  EXPECT_EQ(*base->dernieresRelances(), Json::object());
}

}  // namespace
}  // namespace korvan

/*
 * Checks the backup commands from refusal without a session to a verified copy on disk, with a
 * real database and a temporary folder. The single test climbs through the rights, first no
 * session, then a reader, then the owner, before starting the copy thread and waiting for its
 * result.
 */
#include "host/commandes/commandes_copies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "host/commandes/essai_commandes.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

class CommandesCopies : public essai::BaseCommandes {
 protected:
  void SetUp() override {
    essai::BaseCommandes::SetUp();
    // Built after the parent set-up, which provides the database, folder and clock it uses.
    copies = std::make_unique<CopiesSecurite>(*base, dossier.chemin(), dossier.chemin() / "defaut", horloge);
    enregistrerCommandesCopies(table, *copies, *session);
  }
  // Released while the database it refers to still exists; the table's handlers must not be called
  // afterwards.
  void TearDown() override { copies.reset(); }

  std::unique_ptr<CopiesSecurite> copies;
};

// Droits : l'état pour toute session ouverte, le réglage et la copie pour qui gère les
// paramètres ; une phrase courte refusée ; après le réglage, la copie est demandée au fil des
// copies et l'état finit par la dire vérifiée.
TEST_F(CommandesCopies, DroitsReglageEtCopie) {
  const fs::path cible = dossier.chemin() / "copies";
  const Json reglage{{"dossier", cible.string()}, {"phrase", "phrase des copies"}};
  EXPECT_EQ(table.appeler("etat_copies", Json::object()).err().code, CodeErreur::NonAutorise);
  deverrouiller("lucie");
  auto etat = table.appeler("etat_copies", Json::object());
  ASSERT_TRUE(etat.ok()) << etat.message();
  EXPECT_FALSE(etat.valeur()["regle"].get<bool>());
  EXPECT_EQ(etat.valeur()["dossierParDefaut"], (dossier.chemin() / "defaut").string());
  EXPECT_EQ(table.appeler("regler_copies", reglage).message(), message::kRefusParametres);
  EXPECT_EQ(table.appeler("copier_maintenant", Json::object()).message(), message::kRefusParametres);

  deverrouiller("patron");
  EXPECT_EQ(table.appeler("copier_maintenant", Json::object()).message(), message::kCopiesNonReglees);
  EXPECT_EQ(table.appeler("regler_copies", Json{{"dossier", cible.string()}, {"phrase", "court"}}).message(),
            message::kPhraseCopiesCourte);
  // Started before the setting is saved, so that the copy requested by regler_copies finds a
  // thread to run it.
  copies->demarrerPlanification("patron", 10);
  auto regle = table.appeler("regler_copies", reglage);
  ASSERT_TRUE(regle.ok()) << regle.message();
  EXPECT_TRUE(regle.valeur()["regle"].get<bool>());
  // The command returns before the copy ends, hence the polling: at most 3000 pauses of 5 ms,
  // about 15 seconds, cut short by the first success.
  for (int i = 0; i < 3000; ++i) {
    auto e = table.appeler("etat_copies", Json::object()).valeur();
    if (e["derniereReussie"].is_object()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stopped before the final reads of state and journal.
  copies->arreter();
  auto fin = table.appeler("etat_copies", Json::object()).valeur();
  ASSERT_TRUE(fin["derniereReussie"].is_object()) << fin.dump();
  EXPECT_EQ(fin["derniereReussie"]["dossier"], cible.string());
  EXPECT_FALSE(fin["alerte"].get<bool>());
  EXPECT_EQ(journal().back().action, "COPIE_VERIFIEE");
  EXPECT_EQ(journal().back().utilisateur, "patron");
}

}  // namespace
}  // namespace korvan

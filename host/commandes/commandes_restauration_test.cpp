/*
 * Checks the restoration commands through the command table, against a real copy made in a
 * temporary folder. The fixture makes that copy while no account exists, then registers the
 * commands with a restart callback that merely counts its calls. The tests follow two states of
 * the installation, without accounts and then with an owner and a reader, and look at the counter
 * and at the pending files to tell an examination from a restoration.
 */
#include "host/commandes/commandes_restauration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/accounts/essai_comptes.h"
#include "core/sync/format_copie.h"
#include "core/sync/restauration_installation.h"
#include "host/commandes/commandes_comptes.h"

namespace korvan {
namespace {

using essai::kPinEssai;
namespace fs = std::filesystem;

constexpr const char* kPhrase = "phrase des copies";

class CommandesRestauration : public essai::BaseComptes {
 protected:
  void SetUp() override {
    essai::BaseComptes::SetUp();
    copies = std::make_unique<CopiesSecurite>(*base, dossier.chemin(), dossier.chemin() / "defaut", horloge);
    // The configured folder differs from the "defaut" one given above, so the search has two
    // distinct folders to go through and finds the copy in the first.
    ASSERT_TRUE(copies->regler((dossier.chemin() / "copies").string(), kPhrase).ok());
    auto bilan = copies->copierMaintenant("proprietaire");
    ASSERT_TRUE(bilan.ok() && bilan->ok);
    copie = dossier.chemin() / "copies" / bilan->fichier;
    enregistrer();
  }
  void TearDown() override { copies.reset(); }

  // Starts again from an empty table, so that it can be called after `redemarrer()` to bind the
  // commands to the session in place at that moment.
  void enregistrer() {
    table = TableCommandes();
    enregistrerCommandesComptes(table, *session);
    enregistrerCommandesRestauration(table, {*copies, *session, dossier.chemin(), horloge, [this] { ++redemarrages; }});
  }
  // Counts the entries of the data folder whose name carries the prefix of a pending restoration;
  // each match adds 1.
  std::size_t enAttente() {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dossier.chemin()))
      n += e.path().filename().string().starts_with(kPrefixeRestaurationEnAttente);
    return n;
  }

  TableCommandes table;
  std::unique_ptr<CopiesSecurite> copies;
  fs::path copie;
  int redemarrages = 0;
};

// Premier écran : sans aucun compte, la copie du dossier réglé est listée, examinée puis
// restaurée ; le redémarrage n'est demandé qu'après une restauration préparée.
TEST_F(CommandesRestauration, PremierEcranSansCompte) {
  auto liste = table.appeler("copies_a_restaurer", Json::object());
  ASSERT_TRUE(liste.ok()) << liste.message();
  ASSERT_EQ(liste->at("copies").size(), 1u);
  EXPECT_EQ(liste->at("copies")[0]["chemin"], copie.string());
  EXPECT_EQ(liste->at("copies")[0]["instant"], "2026-11-29T10:00:00.000Z");

  const Json args{{"chemin", copie.string()}, {"phrase", kPhrase}};
  // The phrase is right here, so the relative path alone causes the refusal.
  EXPECT_EQ(table.appeler("examiner_copie_installation", Json{{"chemin", "copies/x"}, {"phrase", kPhrase}}).message(),
            "Indiquez le chemin complet du fichier de copie.");
  EXPECT_EQ(table.appeler("restaurer_installation", Json{{"chemin", copie.string()}, {"phrase", "mauvaise"}}).message(),
            message::kCopieIllisible);
  auto apercu = table.appeler("examiner_copie_installation", args);
  ASSERT_TRUE(apercu.ok()) << apercu.message();
  // The copy was made before any account was added, hence 0.
  EXPECT_EQ(apercu->at("comptes"), 0);
  // Neither the two refusals nor the successful examination may have asked for a restart or left a
  // pending file.
  EXPECT_EQ(redemarrages, 0);
  EXPECT_EQ(enAttente(), 0u);
  auto r = table.appeler("restaurer_installation", args);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_TRUE(r->at("redemarrage").get<bool>());
  EXPECT_EQ(redemarrages, 1);
  EXPECT_EQ(enAttente(), 1u);
}

// Un Propriétaire existe : la restauration est aux comptes qui gèrent les paramètres.
TEST_F(CommandesRestauration, ApresLePremierCompteReserveeAuxParametres) {
  poserCompte("id-1", "patron", "proprietaire");
  poserCompte("id-2", "lucie", "lecteur");
  redemarrer();
  // Without this the table would keep the handlers bound before the restart.
  enregistrer();
  const Json args{{"chemin", copie.string()}, {"phrase", kPhrase}};
  // Accounts exist now and nobody has unlocked the session, so even the list is refused.
  EXPECT_FALSE(table.appeler("copies_a_restaurer", Json::object()).ok());
  for (const char* nom : {"examiner_copie_installation", "restaurer_installation"})
    EXPECT_FALSE(table.appeler(nom, args).ok()) << nom;
  ASSERT_TRUE(table.appeler("deverrouiller", {{"identifiant", "lucie"}, {"pin", kPinEssai}}).ok());
  // The reader's session is open: the refusal now comes from the missing right, not from the lock.
  EXPECT_EQ(table.appeler("restaurer_installation", args).message(), message::kRefusParametres);
  ASSERT_TRUE(table.appeler("deverrouiller", {{"identifiant", "patron"}, {"pin", kPinEssai}}).ok());
  EXPECT_TRUE(table.appeler("examiner_copie_installation", args).ok());
  EXPECT_EQ(redemarrages, 0);
  ASSERT_TRUE(table.appeler("restaurer_installation", args).ok());
  EXPECT_EQ(redemarrages, 1);
}

}  // namespace
}  // namespace korvan

/*
 * Runs the sync commands through the command table, as the interface would, against a test
 * database and an in-memory platform. The tests cover a packet exported and read back, the
 * refusals tied to the session and its rights, and a conflict followed from import to resolution
 * or postponement. Each test starts locked with one record in place, so it must unlock an account
 * before a command can succeed.
 */
#include "host/commandes/commandes_sync.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/accounts/session.h"
#include "host/commandes/essai_commandes.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTable = "catalogue_ouvrages";

class CommandesSync : public essai::BaseCommandes {
 protected:
  // The parent setup comes first because base and session are dereferenced right after it.
  // ASSERT_NO_FATAL_FAILURE is needed since a fatal assertion inside poserFiche only leaves that
  // helper; the macro makes it stop the setup too.
  void SetUp() override {
    essai::BaseCommandes::SetUp();
    enregistrerCommandesSync(table, *base, *session, plateforme, horloge);
    ASSERT_NO_FATAL_FAILURE(poserFiche(kTable, Json{{"id", "o1"}, {"designation", "Porte"}}));
  }
};

TEST_F(CommandesSync, ExportPuisImportDuMemeFichier) {
  deverrouiller("patron");
  // These two deletions are what the export message must count: "incluant 2 suppression(s)".
  ASSERT_TRUE(base->supprimerFiches("caisse_menuiserie", {"k1", "k2"}, "patron").ok());
  auto e = table.appeler("exporter_paquet_sync", Json::object());
  ASSERT_TRUE(e.ok()) << e.message();
  // The number is the time given by the test clock in milliseconds, so the name changes if that
  // clock does.
  const fs::path attendu = dossierDocuments() / "sync-ztr-1795946400000.json";
  EXPECT_EQ(e.valeur(), (Json{{"ok", true},
                              {"chemin", attendu.string()},
                              {"message", "Paquet de synchronisation exporté (incluant 2 suppression(s)). Fichier enregistré dans : " +
                                              attendu.string()}}));
  const std::string texte = lire(attendu);
  EXPECT_EQ(Json::parse(texte)["tables"][kTable][0]["designation"], "Porte");

  auto i = table.appeler("importer_paquet_sync", {{"texte", texte}});
  ASSERT_TRUE(i.ok()) << i.message();
  // Reading back our own packet changes nothing, and the deletions it carries are not counted
  // again. Comparing the whole object also proves that ignorees and horsVersion are left out when
  // they are zero.
  EXPECT_EQ(i.valeur(), (Json{{"ajoutes", 0},
                              {"misAJour", 0},
                              {"supprimes", 0},
                              {"conflits", Json::array()},
                              {"message", "Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer."}}));

  // Here tables is an array where the packet holds an object keyed by table name, so the whole
  // packet is refused.
  auto refus = table.appeler("importer_paquet_sync", {{"texte", "{\"version_format\":1,\"tables\":[]}"}});
  ASSERT_FALSE(refus.ok());
  EXPECT_EQ(refus.message(), "Fichier de synchronisation invalide.");
}

TEST_F(CommandesSync, DroitsDeLaSession) {
  // Verrouillée au démarrage : rien ne passe.
  for (const char* nom : {"exporter_paquet_sync", "conflits_sync", "reporter_conflits_sync"}) {
    auto r = table.appeler(nom, Json::object());
    ASSERT_FALSE(r.ok()) << nom;
    // The export goes through autoriser and the other two through exigerOuverte, yet a locked
    // session must give the same message on both paths.
    EXPECT_EQ(r.message(), message::kSessionVerrouillee) << nom;
  }
  deverrouiller("lucie");  // lecteur : ni export, ni import, ni résolution
  EXPECT_EQ(table.appeler("exporter_paquet_sync", Json::object()).message(), message::kRefusEquipe);
  // "{}" is not a usable packet either; getting the rights message shows that the right is checked
  // before the text is read.
  EXPECT_EQ(table.appeler("importer_paquet_sync", {{"texte", "{}"}}).message(), message::kRefusEquipe);
  EXPECT_EQ(table.appeler("resoudre_conflit_sync", {{"table", kTable}, {"id", "o1"}, {"choix", "local"}}).err().code,
            CodeErreur::Interdit);
  EXPECT_TRUE(table.appeler("conflits_sync", Json::object()).ok());
  // A refused export must not even create the folder.
  EXPECT_FALSE(fs::exists(fs::path(plateforme.env.at("USERPROFILE")) / "Documents"));
}

TEST_F(CommandesSync, ConflitParLePont) {
  deverrouiller("patron");
  // The copy keeps the stored version number and changes only the designation: same version with
  // different content is what makes a conflict.
  Json distant = tout(kTable)[0];
  distant["designation"] = "Porte distante";
  const Json paquet{{"version_format", 1}, {"tables", Json{{kTable, Json::array({distant})}}}};
  auto i = table.appeler("importer_paquet_sync", {{"texte", paquet.dump()}});
  ASSERT_TRUE(i.ok()) << i.message();
  ASSERT_EQ(i->at("conflits").size(), 1u);
  EXPECT_EQ(i->at("conflits")[0]["source"], "paquet");
  EXPECT_EQ(table.appeler("conflits_sync", Json::object()).valeur(), i->at("conflits"));

  // The refused choice must leave the conflict waiting, since the next call resolves it.
  EXPECT_EQ(table.appeler("resoudre_conflit_sync", {{"table", kTable}, {"id", "o1"}, {"choix", "autre"}}).message(),
            "Argument invalide : choix");
  auto r = table.appeler("resoudre_conflit_sync", {{"table", kTable}, {"id", "o1"}, {"choix", "distant"}});
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), (Json{{"resolu", true},
                              {"message", "Conflit résolu sur o1 (version distante appliquée)."},
                              {"conflits", Json::array()}}));
  EXPECT_EQ(tout(kTable)[0]["designation"], "Porte distante");
  // Applying the remote version counts as a new write, so the record goes from version 1 to 2.
  EXPECT_EQ(tout(kTable)[0]["version_enregistrement"], 2);
  EXPECT_EQ(journal().back().utilisateur, "patron");

  ASSERT_TRUE(table.appeler("importer_paquet_sync", {{"texte", paquet.dump()}}).ok());  // v1 < v2 : rien
  EXPECT_TRUE(table.appeler("conflits_sync", Json::object())->empty());
  // Brought level with the stored version 2, the differing record conflicts again instead of being
  // passed over as older.
  distant["version_enregistrement"] = 2;
  distant["designation"] = "Porte encore autre";
  const Json paquet2{{"version_format", 1}, {"tables", Json{{kTable, Json::array({distant})}}}};
  ASSERT_EQ(table.appeler("importer_paquet_sync", {{"texte", paquet2.dump()}})->at("conflits").size(), 1u);
  EXPECT_EQ(table.appeler("reporter_conflits_sync", Json::object()).valeur(), Json::object());
  EXPECT_TRUE(table.appeler("conflits_sync", Json::object())->empty());
}

}  // namespace
}  // namespace korvan

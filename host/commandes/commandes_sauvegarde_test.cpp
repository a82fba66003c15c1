/*
 * Checks the export and restore commands through the command table, on a base that holds two known
 * records. The main test exports, decrypts the file to look inside, deletes a record and restores
 * it. The others cover refusals and failures, where a fingerprint of the base taken before and
 * after shows that nothing was changed. Each test unlocks the session for the account it needs,
 * since the fixture leaves it locked.
 */
#include "host/commandes/commandes_sauvegarde.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/accounts/session.h"
#include "core/accounts/structure.h"
#include "core/modules/module.h"
#include "core/sync/sauvegarde.h"
#include "host/commandes/essai_commandes.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPhrase = "Ma phrase de sauvegarde";

class CommandesSauvegarde : public essai::BaseCommandes {
 protected:
  void SetUp() override {
    essai::BaseCommandes::SetUp();
    enregistrerCommandesSauvegarde(table, *base, *session, plateforme, horloge);
    // One record in each of two tables: these are the two "fiches" the restoration reports later.
    ASSERT_NO_FATAL_FAILURE(poserFiche("commandes_menuiserie", Json{{"id", "c1"}, {"nom_client", "Mme Ngoma"}}));
    ASSERT_NO_FATAL_FAILURE(poserFiche("caisse_menuiserie", Json{{"id", "k1"}, {"libelle_operation", "Acompte"}}));
  }

  // Joins the content of the module tables, the settings table and the hash of each journal entry.
  // Two equal values therefore mean that neither records nor journal moved, so a refused command
  // that logged something would be noticed too.
  std::string empreinteBase() {
    std::string s;
    for (const auto& m : modulesAtelier()) s += ecrireJson(tout(m.table));
    s += ecrireJson(tout(kTableParametres));
    for (const auto& e : journal()) s += e.hash_courant;
    return s;
  }
};

TEST_F(CommandesSauvegarde, ExportPuisRestaurationParLePont) {
  deverrouiller("patron");
  const Json enUsage{{"nomOrganisme", "Menuiserie du Plateau"}, {"devise", "FCFA"}};
  auto e = table.appeler("exporter_sauvegarde", {{"phrase", kPhrase}, {"structure", enUsage}});
  ASSERT_TRUE(e.ok()) << e.message();
  // The number is the fixture clock in milliseconds, 2026-11-29 at 10:00 UTC, so the expected name
  // is exact.
  const fs::path attendu = dossierDocuments() / "ztr-sauvegarde-1795946400000.korvan.json";
  EXPECT_EQ(e.valeur(), (Json{{"ok", true},
                              {"chemin", attendu.string()},
                              {"message", "Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : " + attendu.string()}}));
  const std::string texte = lire(attendu);
  auto fichier = lireFichierSauvegarde(texte);
  ASSERT_TRUE(fichier.ok());
  EXPECT_EQ(fichier->iterations, 600000u);
  const Json charge = lireJson(dechiffrerSauvegarde(fichier.valeur(), kPhrase).valeur()).value();
  // The structure is stored as it was sent, without defaults; these are merged in at restoration,
  // as the check on `villeSignature` shows.
  EXPECT_EQ(charge["structure"], enUsage);
  EXPECT_EQ(charge["commandes_menuiserie"][0]["nom_client"], "Mme Ngoma");

  // The record must be gone first, otherwise its presence at the end would prove nothing. The
  // entries are counted after the deletion, so that its own journal entry is not taken for the
  // restoration's.
  ASSERT_TRUE(base->supprimerFiches("commandes_menuiserie", {"c1"}, "patron").ok());
  const auto entrees = journal().size();
  // Un auteur envoyé par l'appelant est ignoré : c'est le compte de la session qui signe.
  auto r = table.appeler("restaurer_sauvegarde", {{"phrase", kPhrase}, {"texte", texte}, {"auteur", "intrus"}});
  ASSERT_TRUE(r.ok()) << r.message();
  Json structure = fusionnerStructure(enUsage);
  // Five tables for two records: a table restored without any row counts as well.
  EXPECT_EQ(r.valeur(), (Json{{"tables", 5},
                              {"fiches", 2},
                              {"structure", structure},
                              {"message", "Sauvegarde restaurée : 5 module(s), 2 fiche(s)."}}));
  EXPECT_EQ(r.valeur()["structure"]["villeSignature"], "Brazzaville");  // défaut sous la structure restaurée
  EXPECT_EQ(tout("commandes_menuiserie").size(), 1u);
  const auto j = journal();
  // The whole restoration adds a single entry, whatever the number of tables.
  ASSERT_EQ(j.size(), entrees + 1);
  EXPECT_EQ(j.back().utilisateur, "patron");
  EXPECT_EQ(j.back().details, "tables=5;lignes=2");
}

TEST_F(CommandesSauvegarde, RefusSansSessionOuSansDroit) {
  const Json exporter{{"phrase", kPhrase}, {"structure", Json::object()}};
  const Json restaurer{{"phrase", kPhrase}, {"texte", "{}"}};
  const std::string avant = empreinteBase();
  // Verrouillée au démarrage, puis ouverte pour un lecteur.
  for (const char* identifiant : {static_cast<const char*>(nullptr), "lucie"}) {
    // The first pass has no identifier and keeps the session locked; the second opens it for an
    // account without the right. The two refusals carry different messages.
    if (identifiant != nullptr) deverrouiller(identifiant);
    const std::string_view attendu = identifiant ? message::kRefusParametres : message::kSessionVerrouillee;
    for (const auto& [commande, args] : {std::pair{"exporter_sauvegarde", exporter}, std::pair{"restaurer_sauvegarde", restaurer}}) {
      auto r = table.appeler(commande, args);
      ASSERT_FALSE(r.ok()) << commande;
      EXPECT_EQ(r.message(), attendu) << commande;
    }
  }
  // The folder was not even created, so the export was refused before any write.
  EXPECT_FALSE(fs::exists(dossierDocuments()));
  EXPECT_EQ(empreinteBase(), avant);
}

TEST_F(CommandesSauvegarde, EchecsDeLExport) {
  deverrouiller("patron");
  // A phrase that is too short is an error of the command itself, unlike the failed write below,
  // which comes back as a successful call whose `ok` is false.
  auto courte = table.appeler("exporter_sauvegarde", {{"phrase", "abcde"}, {"structure", Json::object()}});
  ASSERT_FALSE(courte.ok());
  EXPECT_EQ(courte.message(), message::kPhraseSauvegardeCourte);
  // « Documents » est un fichier : le dossier ne peut pas être créé, l'échec est rendu comme
  // celui de l'aide d'enregistrement.
  fs::create_directories(plateforme.env.at("USERPROFILE"));
  // The temporary stream closes at the end of the statement, so the file is in place before the
  // export runs.
  std::ofstream(fs::path(plateforme.env.at("USERPROFILE")) / "Documents") << "x";
  auto e = table.appeler("exporter_sauvegarde", {{"phrase", kPhrase}, {"structure", Json::object()}});
  ASSERT_TRUE(e.ok()) << e.message();
  EXPECT_EQ(e.valeur()["ok"], false);
  EXPECT_EQ(e.valeur()["chemin"], "");
  EXPECT_TRUE(e.valeur()["message"].get<std::string>().starts_with(
      "Échec d'enregistrement Windows : Création dossier impossible : "))
      << e.valeur()["message"];
}

TEST_F(CommandesSauvegarde, EchecsDeLaRestauration) {
  deverrouiller("patron");
  // The backup holds one table, empty, while the fixture has put a record in that table: the last
  // check relies on this difference.
  auto f = chiffrerSauvegarde(R"({"caisse_menuiserie":[]})", kPhrase, 1000);
  ASSERT_TRUE(f.ok());
  const std::string texte = ecrireFichierSauvegarde(f.valeur());
  const std::string avant = empreinteBase();
  // Le texte trop grand est agrandi sur place dans les arguments, jamais copié (256 Mio).
  Json tropGrand{{"phrase", kPhrase}, {"texte", texte}};
  // Trailing spaces leave the JSON valid, so the size, one byte over the maximum, is what sets
  // this text apart from the good one.
  tropGrand["texte"].get_ref<std::string&>().resize(kTailleFichierSauvegardeMax + 1, ' ');
  // The first phrase differs from the right one by the case of its last letter; the second text is
  // valid JSON but no backup.
  const Json autres[] = {Json{{"phrase", "Ma phrase de sauvegardE"}, {"texte", texte}},
                         Json{{"phrase", kPhrase}, {"texte", "{\"pas\": \"une sauvegarde\"}"}}};
  // A list of pointers, because a list of values would copy the huge text.
  for (const Json* args : std::initializer_list<const Json*>{&autres[0], &autres[1], &tropGrand}) {
    auto r = table.appeler("restaurer_sauvegarde", *args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), message::kSauvegardeInvalide);
  }
  // Compared after the three failures together: none of them changed a record or added a journal
  // entry.
  EXPECT_EQ(empreinteBase(), avant);
  // Sans structure dans la sauvegarde : null, et la table vidée.
  auto r = table.appeler("restaurer_sauvegarde", {{"phrase", kPhrase}, {"texte", texte}});
  // The same text with the right phrase is accepted, which confirms that the earlier refusals came
  // from what was altered.
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur()["structure"], nullptr);
  EXPECT_EQ(r.valeur()["message"], "Sauvegarde restaurée : 1 module(s), 0 fiche(s).");
  // The record set up by the fixture has disappeared: restoring a table replaces its content and
  // does not merge the two.
  EXPECT_EQ(tout("caisse_menuiserie"), Json::array());
}

}  // namespace
}  // namespace korvan

/*
 * Follows a restoration from the backup file to the opening of the database, which is what
 * performs the replacement. The fixture builds a working installation and one verified backup of
 * it; the tests then restore that backup into an empty directory, over the installation it came
 * from, from damaged or foreign variants, and across simulated rename failures. Records written
 * before or after the backup tell the two databases apart. Timestamps derive from kT0, hence the
 * fixed 20261129-1000xx in the expected names.
 */
#include "core/sync/restauration_installation.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "core/commun/fautes_fichiers.h"
#include "core/store/restauration_en_attente.h"
#include "core/sync/copies_securite.h"
#include "core/sync/essai/installation_essai.h"
#include "core/sync/format_copie.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;
using essai::DossierTemporaire;
using essai::InstallationEssai;
using essai::kPhraseCopies;
using essai::kT0;
using essai::SqlBrut;

// Sorted because directory_iterator gives no guaranteed order, and the results are compared with
// whole lists.
std::vector<std::string> fichiers(const fs::path& d) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// Binary mode keeps the bytes exact for comparing and altering them. A file that cannot be opened
// gives an empty string.
std::string contenu(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Une installation avec ses comptes, sa structure, ses fiches (une de formation) et une copie
// vérifiée de tout cela dans `cible`.
class Restauration : public InstallationEssai {
 protected:
  // A fatal failure in the parent SetUp would return from that function alone; the macro stops
  // this one too, before it uses a half-built installation.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(InstallationEssai::SetUp());
    ecrire("commandes_menuiserie", Json{{"id", "c2"}, {"nom_client", "M. Okemba"}});
    ecrire("commandes_menuiserie", Json{{"id", "f1"}, {"nom_client", "Essai"}}, "proprietaire", true);
    CopiesSecurite copies(*base, dossier.chemin(), cible.chemin(), horloge);
    ASSERT_TRUE(copies.regler(cible.chemin().string(), kPhraseCopies).ok());
    // Two levels of success: the call itself may fail, or it may return a report whose ok is
    // false, with the cause in raison.
    auto bilan = copies.copierMaintenant("chef");
    ASSERT_TRUE(bilan.ok() && bilan->ok) << (bilan.ok() ? bilan->raison : bilan.message());
    copie = cible.chemin() / bilan->fichier;
  }
  // Removes the injected file faults after each test, so that one test's simulated failure cannot
  // reach the next.
  void TearDown() override { poserInjecteurFichiers({}); }

  fs::path copie;
};

TEST_F(Restauration, ExamenDitCeQueContientLaCopieSansRienEcrire) {
  DossierTemporaire neuf;
  // The directory is empty: the examination needs no database and no key file there, just the
  // backup and its phrase.
  auto a = examinerCopieInstallation(copie, kPhraseCopies, neuf.chemin());
  ASSERT_TRUE(a.ok()) << a.message();
  EXPECT_EQ(a->organisme, "Atelier Mbemba");
  EXPECT_EQ(a->comptes, 1);
  EXPECT_EQ(a->fichier, copie.filename().string());
  EXPECT_GE(a->entreesJournal, 2);
  EXPECT_TRUE(a->derniereActivite.starts_with("2026-11-29T10:00:00")) << a->derniereActivite;
  // ASSERT, since front() on an empty vector is undefined. The 2 expected below is c2 plus the
  // record c1 that the parent fixture provides; f1 is the training one.
  ASSERT_FALSE(a->fichesParModule.empty());
  // La fiche de formation n'est pas comptée.
  EXPECT_EQ(a->fichesParModule.front().second, 2);
  const Json j = a->enJson();
  EXPECT_EQ(j["modules"][0]["fiches"], 2);
  // The decrypted temporary was created in this directory, so an empty listing shows that it was
  // removed on return.
  EXPECT_TRUE(fichiers(neuf.chemin()).empty());
}

// Installation neuve (premier écran) : la copie en attente devient la base à l'ouverture, avec
// ses comptes, son journal qui se vérifie, ses fiches ; la phrase ouvre les copies suivantes.
TEST_F(Restauration, InstallationNeuveOuverteSurLaCopie) {
  DossierTemporaire neuf;
  auto a = preparerRestaurationInstallation(copie, kPhraseCopies, neuf.chemin(), kT0 + 5000);
  ASSERT_TRUE(a.ok()) << a.message();
  // Exactly two files: the key and the pending database, whose 100005 comes from kT0 plus 5
  // seconds. The temporary has taken the pending name, so no third file remains.
  EXPECT_EQ(fichiers(neuf.chemin()),
            (std::vector<std::string>{std::string(kFichierCleCopies), "restauration-en-attente-20261129-100005.sqlite3"}));
  auto r = BaseDonnees::ouvrir(neuf.chemin(), horloge);
  ASSERT_TRUE(r.ok()) << r.message();
  auto& b = *r.valeur();
  ASSERT_TRUE(b.restaurationAppliquee());
  // There was no database to set aside in this directory, hence an empty path rather than a dated
  // file.
  EXPECT_TRUE(b.restaurationAppliquee()->ancienneBase.empty());
  EXPECT_TRUE(b.lireUn("comptes", "u1").valeur().has_value());
  EXPECT_EQ((*b.lireUn("commandes_menuiserie", "c2").valeur())["nom_client"], "M. Okemba");
  auto v = b.verifierJournal();
  ASSERT_TRUE(v.ok());
  EXPECT_TRUE(v->intact);
  // No call to regler here: the service must find itself configured from the key file that the
  // preparation wrote.
  CopiesSecurite suite(b, neuf.chemin(), cible.chemin(), horloge);
  EXPECT_TRUE(suite.etat()["regle"].get<bool>());
  // Backup names are precise to the second, and this service writes to the same cible as the first
  // one. Moving the clock forward keeps the new name apart from the existing one.
  horloge.avancer(3000);
  auto bilan = suite.copierMaintenant("chef");
  ASSERT_TRUE(bilan.ok() && bilan->ok) << (bilan.ok() ? bilan->raison : bilan.message());
  EXPECT_TRUE(examinerCopieInstallation(cible.chemin() / bilan->fichier, kPhraseCopies, neuf.chemin()).ok());
}

// Installation en place : l'ancienne base est gardée à côté, datée, entière (avec ce qui a
// été écrit après la copie), et la nouvelle est celle de la copie.
TEST_F(Restauration, AncienneBaseGardeeACote) {
  // Written after the backup, c3 is the marker of this test: present in the old database, absent
  // from the restored one.
  ecrire("commandes_menuiserie", Json{{"id", "c3"}, {"nom_client", "Après la copie"}});
  ASSERT_TRUE(preparerRestaurationInstallation(copie, kPhraseCopies, dossier.chemin(), kT0 + 5000).ok());
  // Programme toujours en marche : rien n'a changé.
  EXPECT_TRUE(fiche("commandes_menuiserie", "c3").is_object());
  // The swap happens in this opening, not in the preparation above, which left the open database
  // as it was.
  rouvrir();
  ASSERT_TRUE(base->restaurationAppliquee());
  // The date is the instant given to the preparation, kT0 plus 5 seconds, carried over from the
  // name of the pending file.
  const fs::path ancienne = dossier.chemin() / "korvan_com_korvan_tavelor-avant-restauration-20261129-100005.sqlite3";
  EXPECT_EQ(base->restaurationAppliquee()->ancienneBase, ancienne);
  EXPECT_TRUE(fiche("commandes_menuiserie", "c3").is_null());
  EXPECT_FALSE(fiche("commandes_menuiserie", "c1").is_null());
  auto i = inspecterFichierBase(ancienne);
  ASSERT_TRUE(i.ok());
  EXPECT_TRUE(i->integre);
  EXPECT_TRUE(i->journal.intact);
  SqlBrut vieille(ancienne);
  EXPECT_EQ(vieille.valeur("SELECT count(*) FROM commandes_menuiserie WHERE id='c3'"), "1");
  // Ouverture suivante : plus rien en attente.
  rouvrir();
  EXPECT_FALSE(base->restaurationAppliquee());
}

// Chaque mauvaise copie : son message, aucun fichier en attente, la clé des copies inchangée.
TEST_F(Restauration, MauvaisesCopiesRefuseesSansRienChanger) {
  const std::string octets = contenu(copie);
  // Writes the altered bytes into cible rather than the data directory, whose listing must stay
  // comparable. The temporary stream closes at the end of its statement, so the file is complete
  // when its path is returned.
  const auto variante = [&](const std::string& nom, const std::string& texte) {
    const fs::path p = cible.chemin() / nom;
    std::ofstream(p, std::ios::binary) << texte;
    return p;
  };
  std::string versionFuture = octets;
  // A single header byte changes, and the expected refusal is the unknown version, not the
  // unreadable copy.
  versionFuture[8] = 2;
  std::string alteree = octets;
  // The exclusive or flips one bit, so the byte differs whatever its value was.
  alteree[octets.size() / 2] ^= 0x01;

  // Des bases entières, bien chiffrées, mais qui ne sont pas une installation à restaurer.
  const auto chiffrer = [&](const std::string& nom, const std::string& sql) {
    const fs::path brute = cible.chemin() / (nom + ".sqlite3");
    EXPECT_TRUE(base->copierVers(brute).ok());
    SqlBrut(brute).executer(sql);
    // The same header must serve for the derivation and for the writing: verifier derives the key
    // again from what the file carries.
    EnteteCopie e;
    e.iterations = 1000;
    e.sel[0] = 7;
    e.iv[0] = 9;
    auto cle = deriverCleCopie(kPhraseCopies, e);
    EXPECT_TRUE(ecrireCopie(brute, cible.chemin() / nom, cle.valeur(), e).ok());
    return cible.chemin() / nom;
  };

  struct Cas {
    std::string nom;
    fs::path fichier;
    std::string phrase;
    std::string_view attendu;
  };
  // A wrong phrase, a cut file and a flipped bit share one message, since authenticated decryption
  // fails alike for all three. The encrypted variants each break one later check: schema version,
  // foreign trigger or table, journal chain.
  const std::vector<Cas> cas = {
      {"phrase fausse", copie, "autre phrase", message::kCopieIllisible},
      {"tronquée", variante("tronquee", octets.substr(0, octets.size() - 40)), kPhraseCopies, message::kCopieIllisible},
      {"octet changé", variante("alteree", alteree), kPhraseCopies, message::kCopieIllisible},
      {"en-tête seul", variante("entete", octets.substr(0, 30)), kPhraseCopies, message::kCopieIllisible},
      {"format futur", variante("future", versionFuture), kPhraseCopies, message::kCopieVersionInconnue},
      {"introuvable", cible.chemin() / "absente.korvan-copie", kPhraseCopies, message::kCopieIntrouvable},
      {"schéma futur", chiffrer("schema-futur", "PRAGMA user_version=2"), kPhraseCopies, message::kCopieVersionInconnue},
      {"déclencheur", chiffrer("declencheur", "CREATE TRIGGER t AFTER INSERT ON journal BEGIN DELETE FROM comptes; END"),
       kPhraseCopies, message::kCopieNonInstallation},
      {"table en plus", chiffrer("table", "CREATE TABLE autre(x)"), kPhraseCopies, message::kCopieNonInstallation},
      {"journal rompu", chiffrer("journal", "UPDATE journal SET donnees=json_set(donnees,'$.details','x')"), kPhraseCopies,
       message::kCopieJournalRompu},
  };
  const std::string cleAvant = contenu(dossier.chemin() / kFichierCleCopies);
  // Listed once the cases are built and before any attempt, so that a pending file or a forgotten
  // temporary would show as a difference.
  const auto avant = fichiers(dossier.chemin());
  for (const auto& c : cas) {
    auto r = preparerRestaurationInstallation(c.fichier, c.phrase, dossier.chemin(), kT0);
    ASSERT_FALSE(r.ok()) << c.nom;
    EXPECT_EQ(r.message(), c.attendu) << c.nom;
    // Examination must refuse with the same message as preparation, both relying on the same
    // verification.
    EXPECT_EQ(examinerCopieInstallation(c.fichier, c.phrase, dossier.chemin()).message(), c.attendu) << c.nom;
    EXPECT_EQ(fichiers(dossier.chemin()), avant) << c.nom;
  }
  EXPECT_EQ(contenu(dossier.chemin() / kFichierCleCopies), cleAvant);
  rouvrir();
  EXPECT_FALSE(base->restaurationAppliquee());
}

// Remplacement interrompu à chaque renommage (coupure simulée) sur une base arrêtée net, son
// -wal encore plein : à l'ouverture suivante, la restauration s'achève ; l'ancienne base,
// gardée à côté avec son -wal, a tout ce qui avait été écrit, et la nouvelle n'en a rien.
TEST_F(Restauration, RemplacementInterrompuAChaqueEtapeReprisAuDemarrage) {
  ecrire("commandes_menuiserie", Json{{"id", "c3"}, {"nom_client", "Après la copie"}});
  fs::path wal = fichier();
  // += appends to the file name without a separator, as SQLite names its log; /= would look for a
  // file inside a directory.
  wal += "-wal";
  for (int etape = 1; etape <= 3; ++etape) {
    SCOPED_TRACE("renommage " + std::to_string(etape));
    // A fresh directory for each pass, so that no step inherits files from the previous one.
    DossierTemporaire panne;
    // Les fichiers tels qu'une coupure les laisse, base ouverte.
    fs::copy_file(fichier(), panne.chemin() / kNomFichierBase);
    // An empty log would make the scenario meaningless: the point is that recent writes are still
    // there and not in the main file.
    ASSERT_GT(fs::file_size(wal), 0u);
    fs::copy_file(wal, panne.chemin() / (std::string(kNomFichierBase) + "-wal"));
    ASSERT_TRUE(preparerRestaurationInstallation(copie, kPhraseCopies, panne.chemin(), kT0).ok());
    int n = 0;
    // Set after the preparation, whose own file operations must not be counted. The short circuit
    // increments n for renames alone: with etape at 2, the first rename passes and the second
    // returns EIO.
    poserInjecteurFichiers([&](OperationFichier op) { return op == OperationFichier::Renommage && ++n == etape ? EIO : 0; });
    auto echec = BaseDonnees::ouvrir(panne.chemin(), horloge);
    // Removed before the second opening, which has to succeed, and before n, captured by
    // reference, goes out of scope.
    poserInjecteurFichiers({});
    ASSERT_FALSE(echec.ok());
    EXPECT_NE(echec.message().find("elle reprendra au prochain démarrage"), std::string::npos) << echec.message();
    // No new preparation: this opening must finish from the files that the failed one left behind.
    auto r = BaseDonnees::ouvrir(panne.chemin(), horloge);
    ASSERT_TRUE(r.ok()) << r.message();
    auto& b = *r.valeur();
    ASSERT_TRUE(b.restaurationAppliquee());
    // Had the old log stayed next to the new database, c3 could have come back; its absence shows
    // that the two were separated.
    EXPECT_FALSE(b.lireUn("commandes_menuiserie", "c3").valeur().has_value());
    EXPECT_TRUE(b.lireUn("commandes_menuiserie", "c1").valeur().has_value());
    auto v = b.verifierJournal();
    ASSERT_TRUE(v.ok() && v->intact);
    const fs::path ancienne = panne.chemin() / "korvan_com_korvan_tavelor-avant-restauration-20261129-100000.sqlite3";
    EXPECT_EQ(b.restaurationAppliquee()->ancienneBase, ancienne);
    SqlBrut vieille(ancienne);
    // SQLite looks for the log under the name of the database it opens, so c3 is found here when
    // the -wal was renamed along with the old file.
    EXPECT_EQ(vieille.valeur("SELECT count(*) FROM commandes_menuiserie WHERE id='c3'"), "1");
  }
}

}  // namespace
}  // namespace korvan

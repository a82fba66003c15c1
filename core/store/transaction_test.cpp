// Transactions composées (tout ou rien) et lectures sur les connexions de lecture : jamais
// retenues par une écriture en cours, et voyant toujours la dernière écriture validée.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr std::string_view kT = "commandes_menuiserie";

using TransactionTest = BaseEssai;

TEST_F(TransactionTest, ToutEstValideEnsemble) {
  // The value returned by the body comes out of enTransaction. Here it is the hash of the journal
  // entry, compared further down with the journal read back after the commit.
  auto r = base->enTransaction<std::string>("Essai", [&](OperationsTransaction& ops) -> Resultat<std::string> {
    if (auto p = ops.poser(kTableComptes, Json{{"id", "c1"}, {"identifiant", "patron"}}); !p) return p.err();
    if (auto p = ops.poser(kTableParametres, Json{{"cle", "structure"}, {"valeur", Json::object()}}); !p)
      return p.err();
    // Le corps lit ses propres écritures avant la validation.
    auto relu = ops.lireUn(kTableComptes, "c1");
    // Two different failures: the read itself went wrong, or it succeeded and found no record.
    if (!relu) return relu.err();
    if (!relu.valeur()) return erreur(CodeErreur::Interne, "écriture invisible au corps");
    auto e = ops.ajouterJournal("patron", "INITIALISATION", "appareil_maitre", "x");
    if (!e) return e.err();
    return e->hash_courant;
  });
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(base->lireTout(kTableComptes)->size(), 1u);
  EXPECT_TRUE(base->lireUn(kTableParametres, "structure")->has_value());
  const auto j = journal();
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0].hash_courant, r.valeur());
  EXPECT_TRUE(base->verifierJournal()->intact);
}

// Chaque façon d'échouer au milieu annule tout ce que le corps avait déjà écrit.
TEST_F(TransactionTest, UnEchecAuMilieuNeLaisseRien) {
  // declencheur holds the timing and the table, inserted as they stand in the CREATE TRIGGER text
  // below. extrait is a fragment that the final message must contain.
  struct Cas {
    const char* nom;
    const char* declencheur;  // posé avant l'appel, ou nullptr
    std::function<Resultat<void>(OperationsTransaction&)> corps;
    const char* extrait;
  };
  // Writes to two tables and to the journal, so a rollback has to cover all three. A trigger on
  // journal strikes after two successful writes, a trigger on comptes strikes at the first one.
  const auto ecrireTout = [](OperationsTransaction& ops) -> Resultat<void> {
    if (auto p = ops.poser(kTableComptes, Json{{"id", "c1"}}); !p) return p;
    if (auto p = ops.poser(kTableMeta, Json{{"cle", "m"}, {"valeur", 1}}); !p) return p;
    if (auto e = ops.ajouterJournal("p", "ACTION", "cible", "d"); !e) return e.err();
    return {};
  };
  const std::vector<Cas> cas = {
      {"le corps rend une erreur", nullptr,
       [&](OperationsTransaction& ops) -> Resultat<void> {
         if (auto r = ecrireTout(ops); !r) return r;
         return erreur(CodeErreur::Conflit, "refus du corps");
       },
       "refus du corps"},
      {"journal refusé", "BEFORE INSERT ON journal", ecrireTout, "panne simulée"},
      {"échec ignoré par le corps", "BEFORE INSERT ON comptes",
       [&](OperationsTransaction& ops) -> Resultat<void> {
         (void)ecrireTout(ops);  // le corps ignore l'échec et rend un succès
         // The transaction must remember the failed write by itself: the success returned here may
         // not lead to a commit.
         return {};
       },
       "panne simulée"},
      {"écriture invalide", nullptr,
       [&](OperationsTransaction& ops) -> Resultat<void> {
         if (auto r = ecrireTout(ops); !r) return r;
         // Module records are refused by poser, so this fails without any trigger, after three
         // valid writes.
         return ops.poser(kT, Json{{"id", "f"}});  // fiche hors écriture versionnée
       },
       "enregistrement versionné"},
      {"exception du corps", nullptr,
       [&](OperationsTransaction& ops) -> Resultat<void> {
         if (auto r = ecrireTout(ops); !r) return r;
         // The English text of the exception must stay out of the message shown, which the loop
         // checks for every case.
         throw std::runtime_error("internal failure");
       },
       "erreur interne inattendue"},
  };
  // One entry written beforehand gives the rollback something to preserve: the journal must come
  // back to this length, not to zero.
  ASSERT_TRUE(base->ajouterEntreeJournal("p", "AVANT", "c", "d").ok());
  const auto journalAvant = journal();
  SqlBrut sql(fichier());
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // RAISE(ABORT) undoes just the statement that fired the trigger and leaves the SQLite
    // transaction open. Removing the earlier writes is therefore the work of enTransaction.
    if (c.declencheur)
      sql.executer(std::string("CREATE TRIGGER panne ") + c.declencheur +
                   " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
    auto r = base->enTransaction("Essai", c.corps);
    // Dropped before the assertions and the next case, which may create a trigger of the same
    // name.
    if (c.declencheur) sql.executer("DROP TRIGGER panne");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.message().find(c.extrait), std::string::npos) << r.message();
    EXPECT_EQ(r.message().find("internal failure"), std::string::npos) << r.message();
    EXPECT_EQ(base->lireTout(kTableComptes).valeur(), Json::array());
    EXPECT_EQ(base->lireTout(kTableMeta).valeur(), Json::array());
    EXPECT_EQ(journal().size(), journalAvant.size());
  }
  // La base reste utilisable et la chaîne intacte.
  EXPECT_TRUE(base->enTransaction("Essai", ecrireTout).ok());
  // One more entry than before the loop: the failed cases left none, and the same body succeeds
  // once the trigger is gone.
  EXPECT_EQ(journal().size(), journalAvant.size() + 1);
  EXPECT_TRUE(base->verifierJournal()->intact);
}

TEST_F(TransactionTest, ApresUnEchecPlusRienNEstTente) {
  SqlBrut sql(fichier());
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON meta BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  std::vector<std::string> messages;
  auto r = base->enTransaction("Essai", [&](OperationsTransaction& ops) -> Resultat<void> {
    // Only meta has a trigger. The write to comptes would succeed on its own, so getting the first
    // message again shows that it was not attempted, and the same goes for the read.
    messages.push_back(ops.poser(kTableMeta, Json{{"cle", "m"}}).message());
    messages.push_back(ops.poser(kTableComptes, Json{{"id", "c1"}}).message());
    messages.push_back(ops.lireTout(kTableComptes).message());
    // The body reports success, yet the call must fail because of the first error.
    return {};
  });
  ASSERT_FALSE(r.ok());
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("panne simulée"), std::string::npos);
  EXPECT_EQ(messages[1], messages[0]);
  EXPECT_EQ(messages[2], messages[0]);
  EXPECT_EQ(base->lireTout(kTableComptes).valeur(), Json::array());
}

// Pendant qu'une transaction d'écriture reste ouverte, les lectures aboutissent et voient
// l'état validé d'avant ; après la validation, elles voient la nouvelle écriture.
TEST_F(TransactionTest, LesLecturesNAttendentPasUneEcritureEnCours) {
  // Committed before the writer starts: this record and its journal entry are the state that the
  // reads must find.
  const Json avant = ecrire(kT, Json{{"id", "f1"}, {"nom_client", "Avant"}});
  std::mutex m;
  std::condition_variable cv;
  // Both flags are guarded by m. dedans tells the main thread that the write transaction is open,
  // liberer tells the writer that the reads are done.
  bool dedans = false, liberer = false;
  std::atomic<bool> abandon{false};
  std::thread ecrivain([&] {
    auto r = base->enTransaction("Essai", [&](OperationsTransaction& ops) -> Resultat<void> {
      if (auto p = ops.poser(kTableComptes, Json{{"id", "c1"}}); !p) return p;
      // The lock comes after the write, so dedans means that an uncommitted row exists. wait_for
      // releases m while it waits, which lets the main thread see dedans and later set liberer.
      std::unique_lock verrou(m);
      dedans = true;
      cv.notify_all();
      // Garde-fou seulement : si une lecture attendait ce verrou d'écriture, l'essai échoue
      // au lieu de bloquer pour toujours.
      if (!cv.wait_for(verrou, std::chrono::seconds(60), [&] { return liberer; })) abandon = true;
      return {};
    });
    EXPECT_TRUE(r.ok()) << r.message();
  });
  {
    std::unique_lock verrou(m);
    // The condition is tested before sleeping, so a notification sent earlier is not lost.
    cv.wait(verrou, [&] { return dedans; });
  }
  // Seven reads run while the writer still holds its transaction. Their results are checked after
  // the join, because a failed ASSERT would leave the function with a joinable thread, and its
  // destructor would end the program.
  const auto liste = base->lireFichesModule(kT, false);
  const auto compteurs = base->compteursAccueil();
  const auto comptes = base->lireTout(kTableComptes);
  const auto un = base->lireUn(kT, "f1");
  const auto recent = base->lireJournalRecent();
  const auto verification = base->verifierJournal();
  const auto tombstones = base->lireTombstones();
  {
    std::lock_guard verrou(m);
    liberer = true;
  }
  cv.notify_all();
  ecrivain.join();
  EXPECT_FALSE(abandon) << "une lecture a attendu la transaction d'écriture";
  ASSERT_TRUE(liste.ok() && compteurs.ok() && comptes.ok() && un.ok() && recent.ok() && verification.ok() &&
              tombstones.ok());
  // The list arrives as JSON text, so it is parsed before being compared with the record.
  EXPECT_EQ(Json::parse(liste.valeur()), Json::array({avant}));
  EXPECT_EQ((*compteurs)["total"], 1);
  EXPECT_EQ(comptes.valeur(), Json::array());  // pas encore validé
  EXPECT_EQ(*un.valeur(), avant);
  // The single entry comes from the record written at the start: the open transaction adds none.
  EXPECT_EQ(recent->size(), 1u);
  EXPECT_TRUE(verification->intact);
  EXPECT_EQ(base->lireTout(kTableComptes)->size(), 1u);  // validé : visible
}

// Des lecteurs concurrents font ouvrir plusieurs connexions de lecture ; chacune voit toute
// écriture validée avant la lecture.
TEST_F(TransactionTest, UneLectureVoitLaDerniereEcritureValidee) {
  // fin and echecs are shared by all the threads without a lock, hence the atomics.
  std::atomic<bool> fin{false};
  std::atomic<int> echecs{0};
  std::vector<std::thread> lecteurs;
  for (int i = 0; i < 6; ++i) {
    // i is captured by value because the loop changes it while the threads run. Readers with an
    // even i list the records, the others verify the journal.
    lecteurs.emplace_back([&, i] {
      while (!fin) {
        const bool ok = i % 2 == 0 ? base->lireFichesModule(kT, false).ok() : base->verifierJournal().ok();
        if (!ok) ++echecs;
      }
    });
  }
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    const Json f = ecrire(kT, Json{{"id", "f" + std::to_string(n)}});
    // After n writes the count must be exactly n. A read served from an older snapshot would give
    // n - 1.
    ASSERT_EQ(base->compteursAccueil().valeur()["total"], n);
    ASSERT_EQ(*base->lireUn(kT, f["id"].get<std::string>()).valeur(), f);
    ASSERT_EQ(base->lireJournalRecent(1)->at(0).cible, std::string(kT) + ":" + f["id"].get<std::string>());
    // The same requirement for a plain poser, which does not go through the versioned write of
    // records.
    ASSERT_TRUE(base->poser(kTableMeta, Json{{"cle", "n"}, {"valeur", n}}).ok());
    ASSERT_EQ((*base->lireUn(kTableMeta, "n").valeur())["valeur"], n);
  }
  fin = true;
  for (auto& t : lecteurs) t.join();
  EXPECT_EQ(echecs, 0);
}

TEST(DescriptionSqlite, TexteFrancaisSansMessageAnglaisDuMoteur) {
  struct Cas {
    int code;
    const char* message;
    const char* attendu;
  };
  // An extended SQLite code keeps the primary code in its low byte: 1034 is 10 + 4 × 256, and 2067
  // is 19 + 8 × 256. The text follows the family of the error, while the number shown stays the
  // complete one.
  const Cas cas[] = {
      {SQLITE_FULL, "database or disk is full", "le disque est plein (code SQLite 13)."},
      {SQLITE_IOERR_FSYNC, "disk I/O error", "erreur de lecture ou d'écriture sur le disque (code SQLite 1034)."},
      {SQLITE_CONSTRAINT_UNIQUE, "UNIQUE constraint failed: comptes.id",
       "écriture refusée par la base (code SQLite 2067)."},
      // Le texte d'un déclencheur RAISE est le nôtre : il est repris.
      {SQLITE_CONSTRAINT_TRIGGER, "panne simulée", "écriture refusée par la base (panne simulée)."},
  };
  for (const auto& c : cas) EXPECT_EQ(detail::descriptionSqlite(c.code, c.message), c.attendu);
}

}  // namespace
}  // namespace korvan

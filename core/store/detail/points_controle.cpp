#include "core/store/detail/points_controle.h"

#include <utility>

#include "core/commun/plateforme/systeme.h"
#include "core/store/detail/sqlite.h"

namespace korvan::detail {

namespace {

std::mutex attenteMutex;
std::function<void()> attenteEssai;  // sous attenteMutex

}  // namespace

void PointsControle::poserAttenteEssai(std::function<void()> attente) {
  std::lock_guard l(attenteMutex);
  attenteEssai = std::move(attente);
}

PointsControle::PointsControle(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}

PointsControle::~PointsControle() {
  debrancher();
  {
    std::lock_guard l(mutex_);
    fin_ = true;
  }
  reveil_.notify_all();
  if (fil_.joinable()) fil_.join();
}

void PointsControle::brancher(sqlite3* ecriture) {
  {
    std::lock_guard l(mutex_);
    ecriture_ = ecriture;
    if (!fil_.joinable()) fil_ = std::thread([this] { boucle(); });
  }
  // Le crochet remplace le report automatique (qui est lui-même un crochet WAL).
  sqlite3_wal_hook(ecriture, &PointsControle::crochet, this);
}

void PointsControle::debrancher() {
  sqlite3* ecriture = nullptr;
  {
    std::lock_guard l(mutex_);
    ecriture = std::exchange(ecriture_, nullptr);
  }
  if (ecriture != nullptr) sqlite3_wal_autocheckpoint(ecriture, kPagesAvantPointControle);
}

int PointsControle::crochet(void* moi, sqlite3*, const char*, int pages) {
  // Sur le fil de l'écrivain, après son COMMIT : rien de plus qu'un réveil.
  if (pages >= kPagesAvantPointControle) static_cast<PointsControle*>(moi)->demander();
  return SQLITE_OK;
}

void PointsControle::demander() {
  {
    std::lock_guard l(mutex_);
    demande_ = true;
  }
  reveil_.notify_one();
}

void PointsControle::boucle() {
  PtrSqlite db;
  std::unique_lock l(mutex_);
  while (true) {
    reveil_.wait(l, [&] { return fin_ || demande_; });
    if (fin_) return;
    demande_ = false;
    l.unlock();
    if (!db) {
      sqlite3* brut = nullptr;
      const int rc = sqlite3_open_v2(systeme::cheminUtf8(fichier_).c_str(), &brut,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
      db.reset(brut);
      // Une première lecture ouvre le WAL de cette connexion : sans elle, le report n'a rien
      // à faire (« pas en WAL »).
      if (rc != SQLITE_OK ||
          sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) != SQLITE_OK)
        db.reset();
      if (!db) {
        // Sans connexion à lui, le report revient à l'écrivain : le WAL reste borné. Hors du
        // mutex : le crochet le prend sous le mutex de la connexion d'écriture.
        debrancher();
        return;
      }
    }
    {
      std::function<void()> attente;
      {
        std::lock_guard a(attenteMutex);
        attente = attenteEssai;
      }
      if (attente) attente();
    }
    // PASSIVE : ce qui peut être reporté sans attendre ni lecteur ni écrivain. Un échec
    // (lecture qui tient une vieille image, disque) laisse le WAL tel quel : le prochain
    // réveil réessaie.
    int pagesLog = 0, pagesReportees = 0;
    if (sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &pagesLog, &pagesReportees) == SQLITE_OK &&
        pagesLog >= 0)
      faits_.fetch_add(1);
    l.lock();
  }
}

}  // namespace korvan::detail

/*
 * Interposes a counting layer between SQLite and the platform's default VFS. Opening a file gives
 * SQLite a wrapper whose reads, writes, truncations and syncs, like the open itself, first ask
 * decider whether to fail, then go on to the real file; locking, shared memory and deletion are
 * forwarded without asking. The program's own file operations reach the same decider through the
 * injector set in installer, so one count covers both. installer has to run first, because the
 * forwarders use the global pointers it fills. A run is then armer, the operation under test, and
 * desarmer.
 */
#include "core/sync/essai/vfs_fautes.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "core/commun/fautes_fichiers.h"

namespace korvan::essai {
namespace {

// Fichier enveloppé : l'en-tête SQLite, puis le fichier réel juste derrière (szOsFile).
struct Fichier {
  // Must stay the first member: SQLite only holds a sqlite3_file pointer, and reel and ouvrir cast
  // it back to Fichier.
  sqlite3_file base;
  // Points just past this struct, inside the block SQLite allocated, so it is never freed
  // separately.
  sqlite3_file* reel;
};

VfsFautes* g_fautes = nullptr;
sqlite3_vfs* g_reelle = nullptr;

sqlite3_file* reel(sqlite3_file* f) { return reinterpret_cast<Fichier*>(f)->reel; }

int fermer(sqlite3_file* f) {
  sqlite3_file* r = reel(f);
  // Closes the real file only; the memory of both belongs to SQLite.
  const int rc = r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
  return rc;
}
int lire(sqlite3_file* f, void* t, int n, sqlite3_int64 o) {
  if (const int rc = g_fautes->decider(kOpLecture, SQLITE_IOERR_READ); rc != SQLITE_OK) return rc;
  return reel(f)->pMethods->xRead(reel(f), t, n, o);
}
int ecrire(sqlite3_file* f, const void* t, int n, sqlite3_int64 o) {
  // An injected failure returns before the real write, so the file keeps its former bytes and no
  // partial write is simulated.
  if (const int rc = g_fautes->decider(kOpEcriture, SQLITE_IOERR_WRITE); rc != SQLITE_OK) return rc;
  return reel(f)->pMethods->xWrite(reel(f), t, n, o);
}
int tronquer(sqlite3_file* f, sqlite3_int64 taille) {
  // Shares the write bit of the mask, so a truncation takes a rank among the writes and also
  // reports a full disk.
  if (const int rc = g_fautes->decider(kOpEcriture, SQLITE_IOERR_TRUNCATE); rc != SQLITE_OK) return rc;
  return reel(f)->pMethods->xTruncate(reel(f), taille);
}
int synchroniser(sqlite3_file* f, int drapeaux) {
  if (const int rc = g_fautes->decider(kOpSynchronisation, SQLITE_IOERR_FSYNC); rc != SQLITE_OK) return rc;
  return reel(f)->pMethods->xSync(reel(f), drapeaux);
}
int taille(sqlite3_file* f, sqlite3_int64* t) { return reel(f)->pMethods->xFileSize(reel(f), t); }
int verrouiller(sqlite3_file* f, int n) { return reel(f)->pMethods->xLock(reel(f), n); }
int deverrouiller(sqlite3_file* f, int n) { return reel(f)->pMethods->xUnlock(reel(f), n); }
int reserve(sqlite3_file* f, int* r) { return reel(f)->pMethods->xCheckReservedLock(reel(f), r); }
int controle(sqlite3_file* f, int op, void* a) { return reel(f)->pMethods->xFileControl(reel(f), op, a); }
int secteur(sqlite3_file* f) { return reel(f)->pMethods->xSectorSize(reel(f)); }
int caracteristiques(sqlite3_file* f) { return reel(f)->pMethods->xDeviceCharacteristics(reel(f)); }
int shmMap(sqlite3_file* f, int i, int t, int e, void volatile** p) { return reel(f)->pMethods->xShmMap(reel(f), i, t, e, p); }
int shmLock(sqlite3_file* f, int o, int n, int d) { return reel(f)->pMethods->xShmLock(reel(f), o, n, d); }
void shmBarrier(sqlite3_file* f) { reel(f)->pMethods->xShmBarrier(reel(f)); }
int shmUnmap(sqlite3_file* f, int d) { return reel(f)->pMethods->xShmUnmap(reel(f), d); }
// Lecture par projection en mémoire refusée : chaque lecture passe par xRead, donc par la panne.
int fetch(sqlite3_file*, sqlite3_int64, int, void** p) {
  *p = nullptr;
  // SQLITE_OK with a null pointer means "no mapping available", not an error; SQLite then falls
  // back to xRead.
  return SQLITE_OK;
}
int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// Positional table, in the order of sqlite3_io_methods. Version 3 announces both the shared-memory
// entries and fetch/unfetch.
const sqlite3_io_methods kMethodes = {3,        fermer,  lire,    ecrire,       tronquer,  synchroniser,
                                      taille,   verrouiller, deverrouiller, reserve, controle, secteur,
                                      caracteristiques, shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch};

int ouvrir(sqlite3_vfs*, sqlite3_filename nom, sqlite3_file* f, int drapeaux, int* sortie) {
  auto* w = reinterpret_cast<Fichier*>(f);
  // Cleared before any return: SQLite calls xClose after a failed open if pMethods is set, and
  // here there would be nothing to close.
  w->base.pMethods = nullptr;
  w->reel = reinterpret_cast<sqlite3_file*>(w + 1);
  std::memset(w->reel, 0, static_cast<std::size_t>(g_reelle->szOsFile));
  // Decided before the real open, so an injected failure creates no file.
  if (const int rc = g_fautes->decider(kOpCreation, SQLITE_CANTOPEN); rc != SQLITE_OK) return rc;
  const int rc = g_reelle->xOpen(g_reelle, nom, w->reel, drapeaux, sortie);
  if (rc == SQLITE_OK && w->reel->pMethods) w->base.pMethods = &kMethodes;
  return rc;
}
// Deletion, access checks and path resolution never consult decider, so they take no rank in the
// count.
int effacer(sqlite3_vfs*, const char* n, int s) { return g_reelle->xDelete(g_reelle, n, s); }
int acces(sqlite3_vfs*, const char* n, int d, int* r) { return g_reelle->xAccess(g_reelle, n, d, r); }
int complet(sqlite3_vfs*, const char* n, int t, char* s) { return g_reelle->xFullPathname(g_reelle, n, t, s); }
void* dlOpen(sqlite3_vfs*, const char* n) { return g_reelle->xDlOpen(g_reelle, n); }
void dlError(sqlite3_vfs*, int n, char* m) { g_reelle->xDlError(g_reelle, n, m); }
void (*dlSym(sqlite3_vfs*, void* p, const char* s))(void) { return g_reelle->xDlSym(g_reelle, p, s); }
void dlClose(sqlite3_vfs*, void* p) { g_reelle->xDlClose(g_reelle, p); }
int hasard(sqlite3_vfs*, int n, char* s) { return g_reelle->xRandomness(g_reelle, n, s); }
int dormir(sqlite3_vfs*, int us) { return g_reelle->xSleep(g_reelle, us); }
int heure(sqlite3_vfs*, double* t) { return g_reelle->xCurrentTime(g_reelle, t); }
int derniereErreur(sqlite3_vfs*, int n, char* s) { return g_reelle->xGetLastError ? g_reelle->xGetLastError(g_reelle, n, s) : 0; }
int heure64(sqlite3_vfs*, sqlite3_int64* t) { return g_reelle->xCurrentTimeInt64(g_reelle, t); }

// SQLite keeps the address given at registration, hence static storage.
sqlite3_vfs g_vfs;

}  // namespace

const char* nomGenrePanne(GenrePanne g) {
  switch (g) {
    case GenrePanne::Passagere: return "passagère";
    case GenrePanne::Persistante: return "persistante";
    case GenrePanne::DisquePlein: return "disque plein";
  }
  return "?";
}

VfsFautes& VfsFautes::installer() {
  static VfsFautes fautes;
  static std::once_flag une;
  std::call_once(une, [] {
    sqlite3_initialize();
    g_fautes = &fautes;
    // Must be read before g_vfs is registered as default; otherwise the lookup would return g_vfs
    // and every forwarder would call itself without end.
    g_reelle = sqlite3_vfs_find(nullptr);
    g_vfs = {};
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per file, and ouvrir places the real file right after the
    // wrapper. With a 16-byte wrapper and a real size of 120, it reserves 136.
    g_vfs.szOsFile = static_cast<int>(sizeof(Fichier)) + g_reelle->szOsFile;
    g_vfs.mxPathname = g_reelle->mxPathname;
    g_vfs.zName = "korvan-pannes";
    g_vfs.xOpen = ouvrir;
    g_vfs.xDelete = effacer;
    g_vfs.xAccess = acces;
    g_vfs.xFullPathname = complet;
    g_vfs.xDlOpen = dlOpen;
    g_vfs.xDlError = dlError;
    g_vfs.xDlSym = dlSym;
    g_vfs.xDlClose = dlClose;
    g_vfs.xRandomness = hasard;
    g_vfs.xSleep = dormir;
    g_vfs.xCurrentTime = heure;
    g_vfs.xGetLastError = derniereErreur;
    g_vfs.xCurrentTimeInt64 = heure64;
    sqlite3_vfs_register(&g_vfs, 1);
    // Translates between the program's file operations and decider: whatever is neither a creation
    // nor a sync counts as a write, and the result is 0 or an errno value. With a full disk armed,
    // a failing creation gives ENOSPC but a failing sync gives EIO.
    poserInjecteurFichiers([](OperationFichier op) {
      unsigned o = kOpEcriture;
      if (op == OperationFichier::Creation) o = kOpCreation;
      else if (op == OperationFichier::Synchronisation) o = kOpSynchronisation;
      const int rc = g_fautes->decider(o, SQLITE_IOERR);
      if (rc == SQLITE_OK) return 0;
      return rc == SQLITE_FULL ? ENOSPC : EIO;
    });
  });
  return fautes;
}

void VfsFautes::armer(unsigned masque, std::int64_t n, GenrePanne genre) {
  // The mask is cleared first and set last, so no operation is counted against half-updated
  // settings.
  masque_.store(0);
  vues_.store(0);
  injectees_.store(0);
  n_.store(n);
  genre_.store(static_cast<int>(genre));
  masque_.store(masque);
}

// Leaves the counters as they are, so they can still be read after the run.
void VfsFautes::desarmer() { masque_.store(0); }

int VfsFautes::decider(unsigned operation, int codeErreur) {
  if ((masque_.load() & operation) == 0) return SQLITE_OK;
  // Ranks start at 1, and only operations selected by the mask use one up. The atomic increment
  // gives concurrent calls distinct ranks.
  const std::int64_t rang = vues_.fetch_add(1) + 1;
  const std::int64_t n = n_.load();
  // Tested after the increment: with n = 0 the operation is still counted but never fails.
  if (n <= 0) return SQLITE_OK;
  const auto genre = static_cast<GenrePanne>(genre_.load());
  // With n = 3, a transient fault fails rank 3 alone, while the other two kinds fail ranks 3, 4, 5
  // and so on until disarmed.
  const bool echoue = genre == GenrePanne::Passagere ? rang == n : rang >= n;
  if (!echoue) return SQLITE_OK;
  injectees_.fetch_add(1);
  // A full disk still allows reads, and a failing sync is an I/O error, so those keep the caller's
  // code.
  if (genre == GenrePanne::DisquePlein && (operation == kOpEcriture || operation == kOpCreation)) return SQLITE_FULL;
  return codeErreur;
}

}  // namespace korvan::essai

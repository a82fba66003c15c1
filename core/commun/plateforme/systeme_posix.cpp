/*
 * Implements the platform layer with Linux calls: getrandom, flock, memfd_create, fsync with
 * rename, and /proc. System failures are mostly turned into an Interne error that carries the text
 * for errno; a missing random source aborts the process instead. Interrupted calls are retried
 * where the loops test EINTR, and errno is copied before a close that could overwrite it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/commun/erreur_systeme.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan::systeme {

// getrandom may return fewer bytes than asked, so the loop goes on from lus until n are filled. A
// zero n makes no call.
void remplirAleatoire(void* tampon, std::size_t n) {
  auto* octets = static_cast<std::uint8_t*>(tampon);
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t r = getrandom(octets + lus, n - lus, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::fputs("Source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    lus += static_cast<std::size_t>(r);
  }
}

// The returned handle is the open descriptor itself: the lock lasts as long as it stays open, so
// the caller must keep it and pass it to fermerVerrou. The file stays on disk after release.
Resultat<PoigneeVerrou> prendreVerrou(const std::filesystem::path& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  // Verrou par description de fichier ouvert : une seconde ouverture dans le même processus
  // est refusée comme une seconde instance.
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int e = errno;
    ::close(fd);
    // LOCK_NB makes flock fail at once with EWOULDBLOCK when another holder exists; this is the
    // one case reported as Conflit.
    if (e == EWOULDBLOCK) return erreur(CodeErreur::Conflit, "verrou déjà pris");
    return erreur(CodeErreur::Interne, descriptionErreurSysteme(e));
  }
  return static_cast<PoigneeVerrou>(fd);
}

void fermerVerrou(PoigneeVerrou poignee) {
  if (poignee >= 0) ::close(static_cast<int>(poignee));  // la fermeture libère le verrou
}

// Fichier anonyme en mémoire, gardé ouvert jusqu'à la fin du processus : son chemin
// /proc/self/fd/N reste valable tant que le descripteur vit.
Resultat<std::string> fichierLectureSeule(const char* nom, std::span<const unsigned char> octets) {
  const int fd = memfd_create(nom, MFD_CLOEXEC);
  if (fd < 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  // write may take only part of the data: with 10 bytes and a first write of 4, the next one
  // starts at offset 4 and asks for 6.
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return erreur(CodeErreur::Interne, descriptionErreurSysteme(code));
    }
    ecrits += static_cast<std::size_t>(n);
  }
  // fd is left open on purpose, since closing it would end the path. Opening that path starts
  // reading at byte 0, although the writes left fd's own position at the end.
  return "/proc/self/fd/" + std::to_string(fd);
}

Resultat<void> ecrireFichierNeuf(const std::filesystem::path& chemin, std::string_view octets) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  std::size_t ecrits = 0;
  int code = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      code = errno;
      break;
    }
    ecrits += static_cast<std::size_t>(n);
  }
  // close can report a late write failure, so it counts as one, but an earlier error in code is
  // kept as the real cause.
  if (::close(fd) != 0 && code == 0) code = errno;
  // O_EXCL guarantees that this call created the file, so the removal cannot hit one that was
  // there before.
  if (code != 0) {
    ::unlink(chemin.c_str());
    return erreur(CodeErreur::Interne, descriptionErreurSysteme(code));
  }
  return {};
}

// Order matters: the data of source is synced before the rename, otherwise a crash could leave the
// new name on incomplete contents. Up to the rename, a failure leaves cible untouched.
Resultat<void> remplacerFichier(const std::filesystem::path& source, const std::filesystem::path& cible) {
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  const int rcSync = ::fsync(fd);
  const int eSync = errno;
  ::close(fd);
  if (rcSync != 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(eSync));
  if (::rename(source.c_str(), cible.c_str()) != 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  // Le renommage lui-même sur le disque : synchronisation du dossier.
  const int dossier = ::open(cible.parent_path().empty() ? "." : cible.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dossier >= 0) {
    ::fsync(dossier);
    ::close(dossier);
  }
  return {};
}

bool tempsLocal(std::time_t t, std::tm& sortie) { return localtime_r(&t, &sortie) != nullptr; }

void fixerFuseau(const std::optional<std::string>& tz) {
  // Changes the environment of the whole process; tzset then makes later localtime_r calls use the
  // new zone.
  if (tz) ::setenv("TZ", tz->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

std::filesystem::path cheminProgramme() {
  std::error_code ec;
  // With ec given, a failed read yields an empty path instead of an exception.
  return std::filesystem::read_symlink("/proc/self/exe", ec);
}

}  // namespace korvan::systeme

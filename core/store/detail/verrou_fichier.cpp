#include "core/store/detail/verrou_fichier.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/commun/erreur_systeme.h"

namespace korvan::detail {

Resultat<VerrouFichier> VerrouFichier::prendre(const std::filesystem::path& chemin) {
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
    if (e == EWOULDBLOCK) return erreur(CodeErreur::Conflit, "verrou déjà pris");
    return erreur(CodeErreur::Interne, descriptionErreurSysteme(e));
  }
  return VerrouFichier(fd);
}

VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept : fd_(std::exchange(autre.fd_, -1)) {}

VerrouFichier& VerrouFichier::operator=(VerrouFichier&& autre) noexcept {
  if (this != &autre) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(autre.fd_, -1);
  }
  return *this;
}

VerrouFichier::~VerrouFichier() {
  if (fd_ >= 0) ::close(fd_);  // la fermeture libère le verrou
}

}  // namespace korvan::detail

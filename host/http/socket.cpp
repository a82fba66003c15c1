#include "host/http/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/commun/erreur_systeme.h"

namespace korvan {
namespace {

timeval versTimeval(std::chrono::milliseconds d) {
  const auto ms = d.count() < 1 ? 1 : d.count();  // 0 signifierait « sans délai »
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return tv;
}

Erreur erreurSysteme(int numero) { return erreur(CodeErreur::Interne, descriptionErreurSysteme(numero)); }

}  // namespace

void Descripteur::fermer() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

Resultat<Descripteur> lierEcoute(std::string_view ip, std::uint16_t port) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  const std::string ip_texte(ip);
  if (::inet_pton(AF_INET, ip_texte.c_str(), &adresse.sin_addr) != 1) return erreurSysteme(EINVAL);

  Descripteur fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valide()) return erreurSysteme(errno);
  const int un = 1;
  if (::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &un, sizeof un) != 0) return erreurSysteme(errno);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) return erreurSysteme(errno);
  if (::listen(fd.get(), SOMAXCONN) != 0) return erreurSysteme(errno);
  return fd;
}

Resultat<std::uint16_t> portLocal(int fd) {
  sockaddr_in adresse{};
  socklen_t taille = sizeof adresse;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) return erreurSysteme(errno);
  if (adresse.sin_family != AF_INET) return erreurSysteme(EAFNOSUPPORT);
  return static_cast<std::uint16_t>(ntohs(adresse.sin_port));
}

Resultat<void> reglerNonBloquant(int fd, bool non_bloquant) {
  const int drapeaux = ::fcntl(fd, F_GETFL, 0);
  if (drapeaux < 0) return erreurSysteme(errno);
  const int voulus = non_bloquant ? (drapeaux | O_NONBLOCK) : (drapeaux & ~O_NONBLOCK);
  if (voulus != drapeaux && ::fcntl(fd, F_SETFL, voulus) != 0) return erreurSysteme(errno);
  return {};
}

Resultat<void> configurerConnexion(int fd, const LimitesHttp& limites) {
  if (auto r = reglerNonBloquant(fd, false); !r) return r;
  const timeval lecture = versTimeval(limites.delaiLecture);
  const timeval ecriture = versTimeval(limites.delaiEcriture);
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &lecture, sizeof lecture) != 0) return erreurSysteme(errno);
  if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &ecriture, sizeof ecriture) != 0) return erreurSysteme(errno);
  return {};
}

}  // namespace korvan

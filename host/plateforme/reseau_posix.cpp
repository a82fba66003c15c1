/*
 * Implements the host's TCP calls on POSIX sockets, with a Prise holding a plain file descriptor.
 * A server goes through ecouterTcp, then attendreLecture and accepter, then recevoir and envoyer
 * on the accepted socket, and ends with fermer. Calls that return a Prise or a byte count leave
 * their cause in errno, to be read through derniereErreur before another system call replaces it;
 * calls that return a Resultat carry the description themselves. No state is kept here between
 * calls.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "host/plateforme/reseau.h"

namespace korvan::reseau {
namespace {

int fd(Prise p) { return static_cast<int>(p); }
Erreur erreurSysteme(int numero) { return erreur(CodeErreur::Interne, descriptionErreurSysteme(numero)); }

// Splits milliseconds into seconds and microseconds: 1500 ms gives 1 s and 500000 µs. Zero and
// negative durations are raised to 1 ms.
timeval versTimeval(std::chrono::milliseconds d) {
  const auto ms = d.count() < 1 ? 1 : d.count();  // 0 signifierait « sans délai »
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(ms / 1000);
  tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  return tv;
}

}  // namespace

void initialiser() {}

int attendreLecture(std::span<const Prise> prises, std::span<std::uint8_t> pretes, int delaiMs) {
  std::vector<pollfd> sondes(prises.size());
  for (std::size_t i = 0; i < prises.size(); ++i) sondes[i] = {fd(prises[i]), POLLIN, 0};
  const int r = ::poll(sondes.data(), sondes.size(), delaiMs);
  // Any returned event counts as ready, including POLLHUP and POLLERR, which poll reports without
  // being asked; the next read then reveals the closure or the error. After a timeout or a failure
  // each flag is 0. The caller must supply at least as many flags as sockets.
  for (std::size_t i = 0; i < prises.size(); ++i) pretes[i] = r > 0 && sondes[i].revents != 0 ? 1 : 0;
  return r;
}

long recevoir(Prise prise, char* tampon, std::size_t taille, bool sansAttente) {
  for (;;) {
    // MSG_DONTWAIT applies to this one call, so a blocking socket can be probed without changing
    // its mode.
    const ssize_t n = ::recv(fd(prise), tampon, taille, sansAttente ? MSG_DONTWAIT : 0);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

long envoyer(Prise prise, std::span<const Morceau> morceaux) {
  std::vector<iovec> iov;
  iov.reserve(std::min<std::size_t>(morceaux.size(), IOV_MAX));
  for (const auto& m : morceaux) {
    // sendmsg rejects more than IOV_MAX pieces, so the excess is left out. The caller must compare
    // the returned count with its total and send the rest again.
    if (iov.size() == IOV_MAX) break;
    iov.push_back({const_cast<char*>(m.donnees), m.taille});
  }
  msghdr message{};
  message.msg_iov = iov.data();
  message.msg_iovlen = iov.size();
  for (;;) {
    // MSG_NOSIGNAL : un pair parti ne doit pas tuer le processus par SIGPIPE.
    const ssize_t n = ::sendmsg(fd(prise), &message, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

Prise accepter(Prise ecoute, std::string& adressePair) {
  sockaddr_storage pair{};
  socklen_t longueur = sizeof pair;
  // accept4 sets both flags as the descriptor is created, so a process started by another thread
  // cannot inherit it in between. On failure, adressePair keeps its previous content.
  const int c = ::accept4(fd(ecoute), reinterpret_cast<sockaddr*>(&pair), &longueur, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (c < 0) return kPriseAucune;
  char texte[INET6_ADDRSTRLEN] = {};
  adressePair.clear();
  if (pair.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&pair);
    if (::inet_ntop(AF_INET, &a->sin_addr, texte, sizeof texte) != nullptr) adressePair = texte;
  } else if (pair.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&pair);
    if (::inet_ntop(AF_INET6, &a->sin6_addr, texte, sizeof texte) != nullptr) adressePair = texte;
  }
  return c;
}

Prise connecterTcp(std::string_view ip, std::uint16_t port) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  // inet_pton needs a terminated string, which a string_view does not guarantee, hence the copy.
  // It returns 0 for malformed text without setting errno, so EINVAL is set by hand.
  if (::inet_pton(AF_INET, std::string(ip).c_str(), &adresse.sin_addr) != 1) {
    errno = EINVAL;
    return kPriseAucune;
  }
  const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c < 0) return kPriseAucune;
  if (::connect(c, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    // close may overwrite errno; it is saved and restored so that derniereErreur still gives the
    // reason connect failed.
    const int e = errno;
    ::close(c);
    errno = e;
    return kPriseAucune;
  }
  return c;
}

void fermer(Prise prise) noexcept {
  if (prise >= 0) ::close(fd(prise));
}

bool fermerEmission(Prise prise) noexcept { return ::shutdown(fd(prise), SHUT_WR) == 0; }

Resultat<Prise> ecouterTcp(std::string_view ip, std::uint16_t port) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  if (::inet_pton(AF_INET, std::string(ip).c_str(), &adresse.sin_addr) != 1) return erreurSysteme(EINVAL);
  const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c < 0) return erreurSysteme(errno);
  // Each failure after socket() must go through here, otherwise the descriptor leaks. The argument
  // reads errno before close runs.
  const auto echec = [c](int e) {
    ::close(c);
    return erreurSysteme(e);
  };
  // SO_REUSEADDR : un port en TIME_WAIT se reprend, un port écouté par un autre reste refusé.
  const int un = 1;
  if (::setsockopt(c, SOL_SOCKET, SO_REUSEADDR, &un, sizeof un) != 0) return echec(errno);
  if (::bind(c, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) return echec(errno);
  if (::listen(c, SOMAXCONN) != 0) return echec(errno);
  return static_cast<Prise>(c);
}

Resultat<std::uint16_t> portLocal(Prise prise) {
  sockaddr_in adresse{};
  socklen_t taille = sizeof adresse;
  if (::getsockname(fd(prise), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) return erreurSysteme(errno);
  // A socket of another family would make the port field meaningless, so it is refused. After
  // listening on port 0, this is how the port picked by the system is learned.
  if (adresse.sin_family != AF_INET) return erreurSysteme(EAFNOSUPPORT);
  return static_cast<std::uint16_t>(ntohs(adresse.sin_port));
}

Resultat<void> reglerNonBloquant(Prise prise, bool nonBloquant) {
  const int drapeaux = ::fcntl(fd(prise), F_GETFL, 0);
  if (drapeaux < 0) return erreurSysteme(errno);
  // Only O_NONBLOCK changes; the other status flags are written back as read, and the second call
  // is skipped when nothing differs.
  const int voulus = nonBloquant ? (drapeaux | O_NONBLOCK) : (drapeaux & ~O_NONBLOCK);
  if (voulus != drapeaux && ::fcntl(fd(prise), F_SETFL, voulus) != 0) return erreurSysteme(errno);
  return {};
}

Resultat<void> reglerDelais(Prise prise, std::chrono::milliseconds lecture, std::chrono::milliseconds ecriture) {
  const timeval l = versTimeval(lecture);
  const timeval e = versTimeval(ecriture);
  if (::setsockopt(fd(prise), SOL_SOCKET, SO_RCVTIMEO, &l, sizeof l) != 0) return erreurSysteme(errno);
  if (::setsockopt(fd(prise), SOL_SOCKET, SO_SNDTIMEO, &e, sizeof e) != 0) return erreurSysteme(errno);
  return {};
}

int derniereErreur() noexcept { return errno; }
// The two names may have different values on some POSIX systems. An expired SO_RCVTIMEO or
// SO_SNDTIMEO also reports this code.
bool estAttente(int code) noexcept { return code == EAGAIN || code == EWOULDBLOCK; }
bool estInterruption(int code) noexcept { return code == EINTR; }
bool estAbandon(int code) noexcept { return code == ECONNABORTED; }
std::string descriptionErreur(int code) { return descriptionErreurSysteme(code); }

bool estIpv4(std::string_view texte) {
  in_addr a{};
  return ::inet_pton(AF_INET, std::string(texte).c_str(), &a) == 1;
}

}  // namespace korvan::reseau

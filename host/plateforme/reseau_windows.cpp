/*
 * Implements the same TCP calls on Winsock, with a Prise holding a SOCKET value. Winsock must be
 * started before any other call; connecterTcp and ecouterTcp do it themselves through initialiser,
 * and the remaining functions rely on it having been done. Errors live in WSAGetLastError rather
 * than errno, so derniereErreur and the code tests use WSA values. Byte counts and piece counts
 * are capped to fit the Winsock types, which means a send can cover only part of what was given.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "host/plateforme/reseau.h"

namespace korvan::reseau {
namespace {

// INVALID_SOCKET has all bits set, so it converts to and from -1, the value of kPriseAucune.
SOCKET sock(Prise p) { return static_cast<SOCKET>(p); }
Erreur erreurSysteme(int code) { return erreur(CodeErreur::Interne, descriptionErreurWindows(static_cast<unsigned long>(code))); }

}  // namespace

void initialiser() {
  static std::once_flag une;
  // Concurrent first callers wait here until the startup call has returned, so none of them goes
  // on to open a socket too early.
  std::call_once(une, [] {
    WSADATA donnees{};
    WSAStartup(MAKEWORD(2, 2), &donnees);
  });
}

int attendreLecture(std::span<const Prise> prises, std::span<std::uint8_t> pretes, int delaiMs) {
  std::vector<WSAPOLLFD> sondes(prises.size());
  for (std::size_t i = 0; i < prises.size(); ++i) sondes[i] = {sock(prises[i]), POLLRDNORM, 0};
  int r = 0;
  if (sondes.empty()) {
    // With no socket to watch, the delay is still honoured and the result is 0, as for a timeout.
    // A negative delay returns at once in this case instead of waiting forever.
    Sleep(static_cast<DWORD>(delaiMs < 0 ? 0 : delaiMs));  // WSAPoll refuse une liste vide
  } else {
    r = WSAPoll(sondes.data(), static_cast<ULONG>(sondes.size()), delaiMs);
  }
  // Error and hang-up events count as ready too, so the caller reads the socket and finds out.
  // Flags are all 0 after a timeout or a failure.
  for (std::size_t i = 0; i < prises.size(); ++i) pretes[i] = r > 0 && sondes[i].revents != 0 ? 1 : 0;
  return r == SOCKET_ERROR ? -1 : r;
}

long recevoir(Prise prise, char* tampon, std::size_t taille, bool sansAttente) {
  // Sans MSG_DONTWAIT sous Windows : les connexions lues sans attente sont non bloquantes.
  (void)sansAttente;
  // recv takes an int length, so a request is limited to 1 GiB (1 << 30), which fits. A larger
  // buffer is simply filled in part.
  const int voulu = static_cast<int>(std::min<std::size_t>(taille, 1u << 30));
  const int n = ::recv(sock(prise), tampon, voulu, 0);
  if (n == SOCKET_ERROR) {
    // Fermeture brutale du pair : fin du flux, comme sous Linux après ECONNRESET lu à 0.
    return -1;
  }
  return n;
}

long envoyer(Prise prise, std::span<const Morceau> morceaux) {
  std::vector<WSABUF> tampons;
  tampons.reserve(std::min<std::size_t>(morceaux.size(), 1024));
  for (const auto& m : morceaux) {
    if (tampons.size() == 1024) break;
    // WSABUF puts the length first and the pointer second, the reverse of iovec. A piece above 1
    // GiB is cut, and pieces after the first 1024 are left out. The caller must therefore advance
    // by the returned count, not by what it asked to send.
    tampons.push_back({static_cast<ULONG>(std::min<std::size_t>(m.taille, 1u << 30)), const_cast<char*>(m.donnees)});
  }
  DWORD envoyes = 0;
  if (WSASend(sock(prise), tampons.data(), static_cast<DWORD>(tampons.size()), &envoyes, 0, nullptr, nullptr) != 0)
    return -1;
  return static_cast<long>(envoyes);
}

Prise accepter(Prise ecoute, std::string& adressePair) {
  sockaddr_storage pair{};
  int longueur = sizeof pair;
  const SOCKET c = ::accept(sock(ecoute), reinterpret_cast<sockaddr*>(&pair), &longueur);
  if (c == INVALID_SOCKET) return kPriseAucune;
  u_long un = 1;
  // Windows has no accept4, so non-blocking mode is set in a second step, before the socket is
  // handed to the caller.
  ioctlsocket(c, FIONBIO, &un);
  char texte[INET6_ADDRSTRLEN] = {};
  adressePair.clear();
  if (pair.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&pair);
    if (::inet_ntop(AF_INET, &a->sin_addr, texte, sizeof texte) != nullptr) adressePair = texte;
  } else if (pair.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&pair);
    if (::inet_ntop(AF_INET6, &a->sin6_addr, texte, sizeof texte) != nullptr) adressePair = texte;
  }
  return static_cast<Prise>(c);
}

Prise connecterTcp(std::string_view ip, std::uint16_t port) {
  initialiser();
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  if (::inet_pton(AF_INET, std::string(ip).c_str(), &adresse.sin_addr) != 1) {
    // Malformed text makes inet_pton return 0 without an error code, so one is set for
    // derniereErreur to report.
    WSASetLastError(WSAEINVAL);
    return kPriseAucune;
  }
  const SOCKET c = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (c == INVALID_SOCKET) return kPriseAucune;
  if (::connect(c, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    // closesocket can replace the thread's last error, so the connect code is saved before it and
    // put back after it.
    const int e = WSAGetLastError();
    closesocket(c);
    WSASetLastError(e);
    return kPriseAucune;
  }
  return static_cast<Prise>(c);
}

void fermer(Prise prise) noexcept {
  if (prise != kPriseAucune) closesocket(sock(prise));
}

bool fermerEmission(Prise prise) noexcept { return ::shutdown(sock(prise), SD_SEND) == 0; }

Resultat<Prise> ecouterTcp(std::string_view ip, std::uint16_t port) {
  initialiser();
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  if (::inet_pton(AF_INET, std::string(ip).c_str(), &adresse.sin_addr) != 1) return erreurSysteme(WSAEINVAL);
  const SOCKET c = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (c == INVALID_SOCKET) return erreurSysteme(WSAGetLastError());
  // Closes the socket on each failure path after its creation. The code is read as the argument,
  // before closesocket can change it.
  const auto echec = [c](int e) {
    closesocket(c);
    return erreurSysteme(e);
  };
  // SO_REUSEADDR de Windows laisserait un second programme voler le port : l'exclusivité
  // donne le comportement de Linux (port écouté par un autre refusé).
  const BOOL un = TRUE;
  // The option must be set before bind, since it decides how the address is claimed.
  if (::setsockopt(c, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&un), sizeof un) != 0)
    return echec(WSAGetLastError());
  if (::bind(c, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) return echec(WSAGetLastError());
  if (::listen(c, SOMAXCONN) != 0) return echec(WSAGetLastError());
  return static_cast<Prise>(c);
}

Resultat<std::uint16_t> portLocal(Prise prise) {
  sockaddr_in adresse{};
  int taille = sizeof adresse;
  if (::getsockname(sock(prise), reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
    return erreurSysteme(WSAGetLastError());
  // The port is read through the IPv4 layout, so any other family is refused.
  if (adresse.sin_family != AF_INET) return erreurSysteme(WSAEAFNOSUPPORT);
  return static_cast<std::uint16_t>(ntohs(adresse.sin_port));
}

Resultat<void> reglerNonBloquant(Prise prise, bool nonBloquant) {
  // FIONBIO sets the mode outright: no current flags have to be read first, unlike with fcntl.
  u_long mode = nonBloquant ? 1 : 0;
  if (ioctlsocket(sock(prise), FIONBIO, &mode) != 0) return erreurSysteme(WSAGetLastError());
  return {};
}

Resultat<void> reglerDelais(Prise prise, std::chrono::milliseconds lecture, std::chrono::milliseconds ecriture) {
  // Windows prend des millisecondes (DWORD) ; 0 signifierait « sans délai ».
  const DWORD l = static_cast<DWORD>(lecture.count() < 1 ? 1 : lecture.count());
  const DWORD e = static_cast<DWORD>(ecriture.count() < 1 ? 1 : ecriture.count());
  if (::setsockopt(sock(prise), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&l), sizeof l) != 0)
    return erreurSysteme(WSAGetLastError());
  if (::setsockopt(sock(prise), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&e), sizeof e) != 0)
    return erreurSysteme(WSAGetLastError());
  return {};
}

int derniereErreur() noexcept { return WSAGetLastError(); }
bool estAttente(int code) noexcept { return code == WSAEWOULDBLOCK; }
bool estInterruption(int code) noexcept { return code == WSAEINTR; }
// Winsock's accept may report WSAECONNRESET when the peer resets a pending connection before it is
// taken; the listening socket itself remains usable.
bool estAbandon(int code) noexcept { return code == WSAECONNABORTED || code == WSAECONNRESET; }
std::string descriptionErreur(int code) { return descriptionErreurWindows(static_cast<unsigned long>(code)); }

bool estIpv4(std::string_view texte) {
  in_addr a{};
  return ::inet_pton(AF_INET, std::string(texte).c_str(), &a) == 1;
}

}  // namespace korvan::reseau

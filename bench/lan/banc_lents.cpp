// Latence d'un GET normal pendant que des clients lents distillent leur requête : vrai
// WifiRuntime sur 127.0.0.1 (options de service), N clients qui envoient chacun un octet de
// leur tête toutes les P millisecondes sans jamais la finir (refaits quand le serveur les
// ferme), et un client normal qui demande /api/wifi/info à intervalle régulier.
//   banc_lents_lan [clients=100] [pause_ms=2000] [duree_s=20] [intervalle_ms=200]
// Imprime la latence sans clients lents (référence), puis avec. Pas un test : une mesure.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/commun/json.h"
#include "host/lan/runtime_wifi.h"

namespace {

using namespace korvan;
using Horloge = std::chrono::steady_clock;

// Gives a blocking socket already connected to the loopback address, or -1; the caller owns the
// descriptor and must close it. Both the measured client and the slow ones connect through here.
int connecter(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(port);
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed connect still leaves an open descriptor, so it is closed here before -1 is returned.
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Un GET complet, lu jusqu'à la fermeture par le serveur ; durée en millisecondes, ou < 0.
double mesurerGet(std::uint16_t port) {
  // The closing blank line completes this head, which is what sets it apart from the slow clients'
  // head.
  static const std::string requete = "GET /api/wifi/info HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  // The clock starts before connecting, so time spent waiting for the connection counts in the
  // latency.
  const auto debut = Horloge::now();
  const int fd = connecter(port);
  if (fd < 0) return -1;
  // A short or failed send clears ok, which skips the reading loop and ends in -1.
  bool ok = ::send(fd, requete.data(), requete.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requete.size());
  ::shutdown(fd, SHUT_WR);
  std::string recu;
  char tampon[4096];
  while (ok) {
    pollfd p{fd, POLLIN, 0};
    // The 60 s limit applies to each wait, not to the whole response; a timeout or a poll error
    // discards the measurement.
    if (::poll(&p, 1, 60000) <= 0) {
      ok = false;
      break;
    }
    const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
    // Zero means the server closed, the normal end of a response. A receive error also leaves the
    // loop, and the status check below then judges what arrived.
    if (n <= 0) break;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // rfind from position 0 acts as a prefix test: a reply other than 200, or an empty one, counts
  // as a failure and not as a fast answer.
  if (!ok || recu.rfind("HTTP/1.1 200 ", 0) != 0) return -1;
  return std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
}

// Takes the measurements by value because it sorts them in place.
void imprimer(const char* titre, std::vector<double> mesures, int echecs) {
  if (mesures.empty()) {
    std::printf("%-34s aucune réponse (%d échecs)\n", titre, echecs);
    return;
  }
  std::sort(mesures.begin(), mesures.end());
  // The rank is q × n rounded down, then capped at the last index: with 10 values, the median is
  // index 5 and p90 is index 9, the maximum.
  const auto rang = [&](double q) { return mesures[std::min(mesures.size() - 1, static_cast<std::size_t>(q * static_cast<double>(mesures.size())))]; };
  std::printf("%-34s n=%zu  min %.2f ms  médiane %.2f ms  p90 %.2f ms  max %.2f ms  échecs %d\n", titre,
              mesures.size(), mesures.front(), rang(0.5), rang(0.9), mesures.back(), echecs);
}

// Failures are counted apart so that they never enter the latency figures.
struct Serie {
  std::vector<double> mesures;
  int echecs = 0;
};

// The interval is a rest after each answer, not a fixed rate: at 5 ms per GET and 200 ms of rest,
// 20 s gives at most 98 samples, and fewer when the server slows down. The deadline is tested only
// before a GET, so the last one may overrun it.
Serie serie(std::uint16_t port, std::chrono::milliseconds duree, std::chrono::milliseconds intervalle) {
  Serie s;
  const auto fin = Horloge::now() + duree;
  while (Horloge::now() < fin) {
    const double ms = mesurerGet(port);
    if (ms < 0) ++s.echecs;
    else s.mesures.push_back(ms);
    std::this_thread::sleep_for(intervalle);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 100;
  const auto pause = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 2000);
  const auto duree = std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 20);
  const auto intervalle = std::chrono::milliseconds(argc > 4 ? std::atoi(argv[4]) : 200);

  OptionsWifi options;
  options.adresseEcoute = "127.0.0.1";
  options.interfaces = [] { return std::vector<InterfaceReseau>{}; };
  options.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
  // Ignores the requested port and binds port 0, so the system picks a free one; the real number
  // is read from the start report.
  options.lier = [](std::string_view ip, std::uint16_t) { return lierEcoute(ip, 0); };
  WifiRuntime runtime(std::move(options));
  const auto rapport = runtime.demarrer(0, ecrireJson(Json{{"structure", {{"nomOrganisme", "Banc"}}}}));
  if (!rapport) {
    std::fprintf(stderr, "%s\n", rapport.message().c_str());
    return 1;
  }
  const auto port = static_cast<std::uint16_t>((*rapport)["port"].get<int>());

  // The reference must run before the first slow client connects.
  imprimer("sans client lent", serie(port, std::chrono::seconds(2), intervalle).mesures, 0);

  // Clients lents : un fil, un octet par client et par période ; refaits dès que le serveur ferme.
  const std::string tete = "GET /api/wifi/info HTTP/1.1\r\nX-Lent: " + std::string(100000, 'a');
  std::atomic<bool> stop{false};
  // Atomic because the slow thread increments it while the main thread prints it.
  std::atomic<long> fermes{0};
  // -1 marks a slot without a connection. The main thread touches these descriptors only before
  // the thread starts and after it is joined, so no lock is needed.
  std::vector<int> fds(static_cast<std::size_t>(clients), -1);
  std::vector<std::size_t> positions(fds.size(), 0);
  for (auto& fd : fds) fd = connecter(port);
  std::thread lents([&] {
    while (!stop.load()) {
      for (std::size_t i = 0; i < fds.size(); ++i) {
        char poubelle[256];
        // The order matters: an empty slot makes no system call, then a non-blocking read returns
        // 0 only if the server has closed (-1 with nothing to read means still open), and only
        // then is one byte sent. MSG_NOSIGNAL turns a broken connection into an error instead of a
        // signal that would end the process.
        const bool ferme = fds[i] < 0 || ::recv(fds[i], poubelle, sizeof poubelle, MSG_DONTWAIT) == 0 ||
                           ::send(fds[i], tete.data() + positions[i], 1, MSG_NOSIGNAL) != 1;
        if (ferme) {
          if (fds[i] >= 0) {
            ::close(fds[i]);
            ++fermes;
          }
          fds[i] = connecter(port);
          // A new connection needs its head from the first byte, which leaves on the next round; a
          // failed reconnection stays at -1 and is retried then.
          positions[i] = 0;
          continue;
        }
        // The head has 100,037 bytes and no blank line, so even after wrapping round it never
        // completes.
        positions[i] = (positions[i] + 1) % tete.size();
      }
      // Sleeping in 50 ms slices lets the thread notice the stop request quickly, even with a long
      // pause.
      for (auto reste = pause; reste.count() > 0 && !stop.load(); reste -= std::chrono::milliseconds(50))
        std::this_thread::sleep_for(std::min(reste, std::chrono::milliseconds(50)));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // tous connectés, premiers octets partis

  const Serie avec = serie(port, duree, intervalle);
  char titre[96];
  std::snprintf(titre, sizeof titre, "%d clients lents (1 octet / %lld ms)", clients,
                static_cast<long long>(pause.count()));
  imprimer(titre, avec.mesures, avec.echecs);
  std::printf("connexions lentes fermées par le serveur pendant la mesure : %ld\n", fermes.load());

  // Stop and join come before the closing loop, so the thread can no longer use or replace a
  // descriptor being closed.
  stop.store(true);
  lents.join();
  for (const int fd : fds)
    if (fd >= 0) ::close(fd);
  runtime.arreter();
  return 0;
}

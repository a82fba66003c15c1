#include <pthread.h>

#include <csignal>

#include "host/plateforme/arret.h"

namespace korvan {
namespace {

sigset_t signauxArret() {
  sigset_t signaux;
  sigemptyset(&signaux);
  sigaddset(&signaux, SIGINT);
  sigaddset(&signaux, SIGTERM);
  return signaux;
}

}  // namespace

// Les signaux d'arrêt sont attendus par sigwait ; bloqués avant de créer tout fil.
void preparerAttenteArret() {
  const sigset_t signaux = signauxArret();
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void attendreDemandeArret() {
  const sigset_t signaux = signauxArret();
  int recu = 0;
  sigwait(&signaux, &recu);
}

bool attendreDemandeArretPendant(std::chrono::milliseconds delai) {
  const sigset_t signaux = signauxArret();
  const auto ms = delai.count() < 0 ? 0 : delai.count();
  timespec attente{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1'000'000)};
  return sigtimedwait(&signaux, nullptr, &attente) > 0;
}

}  // namespace korvan

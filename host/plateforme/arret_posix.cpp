#include <pthread.h>

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <atomic>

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

// Fil qui a préparé l'attente : c'est lui qui attend la demande d'arrêt. Écrit avant que le
// drapeau ne soit levé, lu après l'avoir vu levé.
pthread_t g_filAttente{};
std::atomic<bool> g_filConnu{false};

}  // namespace

// Les signaux d'arrêt sont attendus par sigwait ; bloqués avant de créer tout fil.
void preparerAttenteArret() {
  const sigset_t signaux = signauxArret();
  pthread_sigmask(SIG_BLOCK, &signaux, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  g_filAttente = pthread_self();
  g_filConnu.store(true, std::memory_order_release);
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
// Le signal va au fil qui attend (pas au processus : un fil créé avant preparerAttenteArret()
// ne le bloque pas, et l'action par défaut y mettrait fin au programme sans rien fermer).
void demanderArretProgramme() {
  if (g_filConnu.load(std::memory_order_acquire)) ::pthread_kill(g_filAttente, SIGTERM);
  else ::kill(::getpid(), SIGTERM);
}

}  // namespace korvan

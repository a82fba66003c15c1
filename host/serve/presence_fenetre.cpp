/*
 * Counts the threads currently blocked in tenir() and dates the last sign of the window, all under
 * one mutex, so that fenetreAbsente() can decide from both.
 */
#include "host/serve/presence_fenetre.h"

namespace korvan {

PresenceFenetre::PresenceFenetre(const Horloge& horloge, DelaisPresence delais)
    : horloge_(horloge), delais_(delais), derniereMs_(horloge.maintenantMs()) {}

bool PresenceFenetre::tenir() {
  std::unique_lock verrou(mutex_);
  if (arretee_) return false;
  ++tenues_;
  dejaVue_ = true;
  derniereMs_ = horloge_.maintenantMs();
  // Waiting releases the mutex, so other presences and fenetreAbsente() can proceed; the predicate
  // ignores spurious wake-ups.
  reveil_.wait_for(verrou, delais_.maintien, [this] { return arretee_; });
  --tenues_;
  // Grace runs from the release, not from the start of the hold.
  derniereMs_ = horloge_.maintenantMs();
  return !arretee_;
}

bool PresenceFenetre::fenetreAbsente() const {
  std::lock_guard verrou(mutex_);
  if (tenues_ > 0) return false;
  const std::int64_t grace = dejaVue_ ? delais_.graceMs : delais_.graceDemarrageMs;
  return horloge_.maintenantMs() - derniereMs_ >= grace;
}

void PresenceFenetre::arreter() {
  {
    std::lock_guard verrou(mutex_);
    arretee_ = true;
  }
  reveil_.notify_all();
}

std::size_t PresenceFenetre::tenues() const {
  std::lock_guard verrou(mutex_);
  return tenues_;
}

}  // namespace korvan

#include "host/bridge/pool_taches.h"

namespace korvan {

PoolTaches::PoolTaches(unsigned nombreFils) {
  if (nombreFils == 0) nombreFils = 1;
  for (unsigned i = 0; i < nombreFils; ++i) fils_.emplace_back([this] { boucle(); });
}

PoolTaches::~PoolTaches() {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    arret_ = true;
  }
  signal_.notify_all();
  for (auto& f : fils_) f.join();
}

void PoolTaches::soumettre(std::function<void()> tache) {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    file_.push_back(std::move(tache));
  }
  signal_.notify_one();
}

void PoolTaches::boucle() {
  for (;;) {
    std::function<void()> tache;
    {
      std::unique_lock<std::mutex> verrou(verrou_);
      signal_.wait(verrou, [this] { return arret_ || !file_.empty(); });
      if (file_.empty()) return;  // arrêt demandé et plus rien à faire
      tache = std::move(file_.front());
      file_.pop_front();
    }
    tache();
  }
}

}  // namespace korvan

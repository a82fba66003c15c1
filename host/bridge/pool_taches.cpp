#include "host/bridge/pool_taches.h"

namespace korvan {
namespace {

void abandonner(const PoolTaches::Tache& abandon) noexcept {
  if (!abandon) return;
  try {
    abandon();
  } catch (...) {
    // Rien de mieux à faire : l'abandon est le dernier recours de l'appelant.
  }
}

}  // namespace

PoolTaches::PoolTaches(unsigned nombreFils) {
  if (nombreFils == 0) nombreFils = 1;
  for (unsigned i = 0; i < nombreFils; ++i) fils_.emplace_back([this] { boucle(); });
}

PoolTaches::~PoolTaches() { arreter(); }

void PoolTaches::soumettre(Tache tache, Tache abandon) {
  {
    std::lock_guard<std::mutex> garde(verrou_);
    if (!arret_) {
      file_.push_back(Entree{std::move(tache), std::move(abandon)});
      signal_.notify_one();
      return;
    }
  }
  abandonner(abandon);
}

void PoolTaches::arreter() {
  std::lock_guard<std::mutex> un_seul(arret_mutex_);
  std::deque<Entree> abandonnees;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    arret_ = true;
    abandonnees.swap(file_);
  }
  signal_.notify_all();
  // Les fils ne voient plus qu'une file vide : aucune de ces tâches ne partira après ceci.
  for (const auto& e : abandonnees) abandonner(e.abandon);
  for (auto& f : fils_)
    if (f.joinable()) f.join();
}

void PoolTaches::boucle() {
  for (;;) {
    Entree entree;
    {
      std::unique_lock<std::mutex> verrou(verrou_);
      signal_.wait(verrou, [this] { return arret_ || !file_.empty(); });
      if (arret_) return;  // ce qui restait en file est abandonné par arreter()
      entree = std::move(file_.front());
      file_.pop_front();
    }
    try {
      entree.tache();
    } catch (...) {
      // Une exception ne quitte jamais un fil de travail : l'appelant répond par l'abandon.
      abandonner(entree.abandon);
    }
  }
}

}  // namespace korvan

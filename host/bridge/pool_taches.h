// Fils de travail du pont : les commandes s'exécutent ici, jamais sur le fil de la fenêtre.
// Plusieurs fils, pour qu'un travail long (dérivation de clé, gros PDF) ne bloque pas les
// autres commandes. soumettre() est sûr entre fils ; le destructeur termine les tâches en
// cours et attend les fils.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvan {

class PoolTaches {
 public:
  explicit PoolTaches(unsigned nombreFils);
  ~PoolTaches();
  PoolTaches(const PoolTaches&) = delete;
  PoolTaches& operator=(const PoolTaches&) = delete;

  void soumettre(std::function<void()> tache);

 private:
  void boucle();

  std::mutex verrou_;
  std::condition_variable signal_;
  std::deque<std::function<void()>> file_;
  bool arret_ = false;
  std::vector<std::thread> fils_;
};

}  // namespace korvan

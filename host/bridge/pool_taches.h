// Fils de travail du pont : les commandes s'exécutent ici, jamais sur le fil de la fenêtre.
// Plusieurs fils, pour qu'un travail long (dérivation de clé, gros PDF) ne bloque pas les
// autres commandes.
//
// Chaque tâche vient avec son `abandon`, appelé exactement une fois à la place de la tâche
// quand elle ne s'exécute pas jusqu'au bout : pool déjà arrêté (sur le fil qui soumet), tâche
// encore en file à l'arrêt (sur le fil qui arrête), exception échappée de la tâche (sur le fil
// de travail, qui survit). L'appelant y rend une réponse d'erreur : aucune demande ne reste
// sans réponse, et aucune exception ne termine le processus.
//
// Fils : soumettre() est sûr entre fils. arreter() n'est jamais appelé depuis une tâche ; après
// son retour, plus aucune tâche ne tourne ni ne tournera : ce qu'elles référencent peut être
// détruit.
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
  using Tache = std::function<void()>;

  explicit PoolTaches(unsigned nombreFils);
  // Arrête le pool (voir arreter()).
  ~PoolTaches();
  PoolTaches(const PoolTaches&) = delete;
  PoolTaches& operator=(const PoolTaches&) = delete;

  // `abandon` (peut être vide) ne doit pas lever ; s'il le fait, l'exception est avalée.
  void soumettre(Tache tache, Tache abandon = {});

  // Refuse toute nouvelle tâche, abandonne celles qui attendent encore (sans les exécuter),
  // attend la fin de celles en cours, puis rend la main. Idempotent.
  void arreter();

 private:
  struct Entree {
    Tache tache;
    Tache abandon;
  };

  void boucle();

  std::mutex arret_mutex_;  // sérialise deux arrêts simultanés (destructeur et appel explicite)
  std::mutex verrou_;
  std::condition_variable signal_;
  std::deque<Entree> file_;
  bool arret_ = false;
  std::vector<std::thread> fils_;
};

}  // namespace korvan

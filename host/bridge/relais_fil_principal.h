// Relais des réponses vers le fil principal de la fenêtre. Les fils du pool y déposent des
// actions (rendre une réponse à la page) ; le fil principal les exécute, réveillé par
// `reveil`. Une fois fermé (la fenêtre s'en va), le relais refuse tout dépôt et ne réveille
// plus rien : aucune action ne court après la fenêtre.
//
// La fenêtre le tient par shared_ptr et ne donne aux sources de la boucle d'événements qu'un
// weak_ptr : un réveil qui arrive après la fenêtre ne trouve plus rien.
//
// Fils : deposer() est sûr entre fils ; executerEnAttente() et fermer() ne sont appelés que
// par le fil principal.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace korvan {

class RelaisFilPrincipal {
 public:
  using Action = std::function<void()>;

  // `reveil` est appelé (depuis le fil qui dépose) quand une action arrive dans un relais
  // vide : il doit faire appeler executerEnAttente() par le fil principal, sans bloquer.
  explicit RelaisFilPrincipal(Action reveil) : reveil_(std::move(reveil)) {}
  RelaisFilPrincipal(const RelaisFilPrincipal&) = delete;
  RelaisFilPrincipal& operator=(const RelaisFilPrincipal&) = delete;

  // Faux quand le relais est fermé : l'action n'est pas gardée et ne sera jamais exécutée.
  // Le dépôt est la dernière étape d'une tâche : s'il lève (mémoire), rien n'a été déposé.
  [[nodiscard]] bool deposer(Action action);

  // Exécute, dans l'ordre des dépôts, tout ce qui attend.
  void executerEnAttente();

  // Refuse désormais tout dépôt, puis exécute une dernière fois ce qui attendait. Idempotent.
  // Les tâches qui déposent doivent être finies avant (pool arrêté) : sinon leurs dépôts
  // sont refusés.
  void fermer();

  bool ferme() const;

 private:
  mutable std::mutex verrou_;
  std::deque<Action> file_;
  bool ferme_ = false;
  Action reveil_;
};

}  // namespace korvan

#include "host/bridge/relais_fil_principal.h"

namespace korvan {

bool RelaisFilPrincipal::deposer(Action action) {
  bool reveiller = false;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    if (ferme_) return false;
    reveiller = file_.empty();
    file_.push_back(std::move(action));
  }
  // Un seul réveil par lot : le fil principal vide toute la file à chaque passage.
  if (reveiller && reveil_) reveil_();
  return true;
}

void RelaisFilPrincipal::executerEnAttente() {
  std::deque<Action> lot;
  {
    std::lock_guard<std::mutex> garde(verrou_);
    lot.swap(file_);
  }
  for (auto& action : lot) action();
}

void RelaisFilPrincipal::fermer() {
  std::deque<Action> lot;
  {
    // Fermé et vidé sous le même verrou : un dépôt est soit refusé, soit exécuté ci-dessous.
    std::lock_guard<std::mutex> garde(verrou_);
    ferme_ = true;
    lot.swap(file_);
  }
  for (auto& action : lot) action();
}

bool RelaisFilPrincipal::ferme() const {
  std::lock_guard<std::mutex> garde(verrou_);
  return ferme_;
}

}  // namespace korvan

// Présence de la fenêtre : la page tient en permanence une requête « présence » ouverte (le
// cœur la garde `maintien` puis répond, la page en renvoie aussitôt une autre). Ce sont les
// réponses du réseau qui rythment la page, jamais ses minuteries : une fenêtre réduite, dont
// le navigateur ralentit les minuteries, reste présente. Quand aucune requête n'est tenue
// depuis `grace` (ou, avant la première, depuis `graceDemarrage` : le navigateur démarre), la
// fenêtre est partie et le programme peut s'arrêter. Un rechargement ne fait qu'un trou de
// quelques dixièmes de seconde. Décision lue sur l'horloge injectée ; sûr entre fils.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/commun/horloge.h"

namespace korvan {

struct DelaisPresence {
  std::int64_t graceMs = 10'000;
  std::int64_t graceDemarrageMs = 90'000;
  std::chrono::milliseconds maintien{3000};
};

class PresenceFenetre {
 public:
  PresenceFenetre(const Horloge& horloge, DelaisPresence delais = {});

  // Tient une présence pendant `maintien` (ou jusqu'à arreter()), puis rend la main. Faux si
  // la présence est arrêtée (la page cesse alors d'en renvoyer).
  bool tenir();
  // Vrai quand aucune présence n'est tenue depuis la grâce.
  bool fenetreAbsente() const;
  // Réveille les présences tenues et refuse les suivantes (arrêt du programme).
  void arreter();
  std::size_t tenues() const;

 private:
  const Horloge& horloge_;
  const DelaisPresence delais_;
  mutable std::mutex mutex_;
  std::condition_variable reveil_;
  std::size_t tenues_ = 0;
  bool dejaVue_ = false;
  bool arretee_ = false;
  std::int64_t derniereMs_;
};

}  // namespace korvan

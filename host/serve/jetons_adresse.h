// Jetons d'adresse de la fenêtre : chaque ouverture de la fenêtre reçoit une adresse
// « #jeton=… » dont le jeton ne sert qu'une fois, échangé par la page contre le jeton de
// session (qui ne passe jamais dans une adresse). L'historique du navigateur ne garde donc
// qu'un jeton déjà usé. Sûr entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/commun/horloge.h"

namespace korvan {

class JetonsAdresse {
 public:
  // Un jeton non échangé expire après `validiteMs` ; au plus `enAttenteMax` en attente (le
  // plus ancien cède sa place).
  explicit JetonsAdresse(const Horloge& horloge, std::int64_t validiteMs = 120'000, std::size_t enAttenteMax = 8);

  // Nouveau jeton aléatoire (32 octets en hexadécimal), en attente d'échange.
  std::string emettre();
  // Vrai (et le jeton est retiré) si `jeton` est en attente et pas expiré ; comparaison en
  // temps constant avec chacun des jetons en attente.
  bool consommer(const std::string& jeton);

 private:
  struct EnAttente {
    std::string jeton;
    std::int64_t emisMs;
  };
  const Horloge& horloge_;
  const std::int64_t validiteMs_;
  const std::size_t enAttenteMax_;
  std::mutex mutex_;
  std::vector<EnAttente> enAttente_;
};

}  // namespace korvan

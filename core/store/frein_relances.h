// Frein des relances de clients : sans lui, un compte qui écrit (au poste ou depuis un
// téléphone de l'équipe) pourrait remplir le journal d'audit de relances. Une même commande se
// relance au plus une fois par kIntervalleRelanceCommandeMs ; un même auteur (compte de la
// session) au plus kRelancesParMinute fois par minute glissante. L'heure est donnée par
// l'appelant (horloge du magasin, injectable). Pas sûr entre fils : le magasin le tient sous
// son verrou.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvan {

inline constexpr std::int64_t kIntervalleRelanceCommandeMs = 10 * 60 * 1000;
inline constexpr std::size_t kRelancesParMinute = 10;

class FreinRelances {
 public:
  // Le message français du refus, ou rien quand la relance est permise.
  std::optional<std::string> refus(std::string_view commande, std::string_view auteur, std::int64_t maintenantMs);
  // Une relance journalisée.
  void noter(std::string_view commande, std::string_view auteur, std::int64_t maintenantMs);

 private:
  void oublierAnciennes(std::int64_t maintenantMs);

  std::map<std::string, std::int64_t, std::less<>> parCommande_;              // dernière relance
  std::map<std::string, std::deque<std::int64_t>, std::less<>> parAuteur_;  // relances de la minute
};

}  // namespace korvan

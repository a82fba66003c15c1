// Frein aux essais de PIN sur /api/wifi/login : les échecs sont comptés par identifiant (en
// minuscules) et par adresse du client. Après 5 échecs d'une même clé, chaque nouvel échec
// impose une attente qui double (30 s, 60 s, 120 s, … plafonnée à 15 min) ; pendant l'attente
// la tentative est refusée sans examiner le PIN, si bien que le bon PIN l'est aussi. Un succès
// remet les deux clés à zéro. La table est bornée : les clés oubliées partent d'abord, puis
// celles qui n'attendent plus, la plus ancienne en premier.
// Sans verrou propre : l'appelant tient celui du WifiRuntime. L'instant est toujours passé.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvan {

inline constexpr std::uint32_t kEchecsAvantAttente = 5;
inline constexpr std::uint64_t kAttentePremiereMs = 30'000;    // 30 s
inline constexpr std::uint64_t kAttenteMaxMs = 900'000;        // 15 min
inline constexpr std::uint64_t kOubliEchecsMs = 86'400'000;    // 24 h sans échec : compteur oublié
inline constexpr std::size_t kClesLimiteurMax = 4096;
inline constexpr std::size_t kIdentifiantCleMax = 128;         // octets gardés d'un identifiant

class LimiteurConnexions {
 public:
  // Attente restante en ms avant qu'une tentative de ce couple soit examinée ; 0 : examinée.
  // Une adresse vide (inconnue) n'est pas comptée.
  std::uint64_t attente(std::string_view identifiant, std::string_view adresse, std::uint64_t t) const;
  // Compte un échec pour l'identifiant et pour l'adresse ; rend la plus longue attente que
  // cet échec ouvre (0 : aucune).
  std::uint64_t noterEchec(std::string_view identifiant, std::string_view adresse, std::uint64_t t);
  void noterSucces(std::string_view identifiant, std::string_view adresse);
  std::size_t taille() const noexcept { return cles_.size(); }

 private:
  struct Compteur {
    std::uint32_t echecs = 0;
    std::uint64_t dernierEchec = 0;
    std::uint64_t libreA = 0;  // instant de fin de l'attente en cours
  };
  std::uint64_t attenteCle(const std::string& cle, std::uint64_t t) const;
  std::uint64_t noterEchecCle(std::string cle, std::uint64_t t);
  void fairePlace(std::uint64_t t);

  std::unordered_map<std::string, Compteur> cles_;
};

// Durée de l'attente après `echecs` échecs consécutifs (0 en dessous de 5).
std::uint64_t dureeAttente(std::uint32_t echecs) noexcept;

// « Trop de tentatives : réessayez dans N minute(s). », N arrondi au-dessus, au moins 1.
std::string messageTropDeTentatives(std::uint64_t attente_ms);

}  // namespace korvan

// Horloge injectable : le code lit l'heure par une Horloge, jamais directement, pour que les
// tests fixent le temps au lieu d'attendre. horlogeSysteme() est sûre entre fils.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace korvan {

class Horloge {
 public:
  virtual ~Horloge() = default;
  // Millisecondes écoulées depuis le 1970-01-01 UTC.
  virtual std::int64_t maintenantMs() const = 0;
};

Horloge& horlogeSysteme();

// Horloge de test : avance seulement quand on le lui dit.
class HorlogeFixe final : public Horloge {
 public:
  explicit HorlogeFixe(std::int64_t ms) : ms_(ms) {}
  std::int64_t maintenantMs() const override { return ms_.load(); }
  void regler(std::int64_t ms) { ms_.store(ms); }
  void avancer(std::int64_t delta) { ms_.fetch_add(delta); }

 private:
  std::atomic<std::int64_t> ms_;
};

// Instant ISO-8601 UTC avec millisecondes et « Z » : 24 caractères.
std::string isoDepuisMs(std::int64_t ms);

}  // namespace korvan

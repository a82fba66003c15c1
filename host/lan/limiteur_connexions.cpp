/*
 * Slows down repeated login failures by counting them per identifier and per address in a single
 * bounded table. attente only reads the remaining wait, while noterEchec and noterSucces record
 * the outcome of an attempt. Times are milliseconds supplied by the caller, and no method takes a
 * lock, so calls sharing an object must be serialised outside.
 */
#include "host/lan/limiteur_connexions.h"

#include <algorithm>
#include <tuple>

namespace korvan {
namespace {

// Clés distinctes pour les deux espaces : un identifiant ne peut pas se faire passer pour une
// adresse. Un identifiant démesuré est coupé : la table reste petite quoi qu'on envoie.
std::string cleIdentifiant(std::string_view identifiant) {
  return "i:" + std::string(identifiant.substr(0, kIdentifiantCleMax));
}
std::string cleAdresse(std::string_view adresse) { return "a:" + std::string(adresse); }

}  // namespace

std::uint64_t dureeAttente(std::uint32_t echecs) noexcept {
  if (echecs < kEchecsAvantAttente) return 0;
  // The failure that reaches the threshold gives shift 0, the first wait; three more give eight
  // times that, unless the maximum is lower. Capping at 20 keeps the shift within the integer's
  // width.
  const std::uint32_t doublements = std::min<std::uint32_t>(echecs - kEchecsAvantAttente, 20);
  return std::min(kAttentePremiereMs << doublements, kAttenteMaxMs);
}

std::string messageTropDeTentatives(std::uint64_t attente_ms) {
  // Rounds up: 60,000 ms gives 1 minute, 60,001 gives 2, and 0 is raised to 1.
  const std::uint64_t minutes = std::max<std::uint64_t>(1, (attente_ms + 59'999) / 60'000);
  return "Trop de tentatives : réessayez dans " + std::to_string(minutes) + " minute(s).";
}

std::uint64_t LimiteurConnexions::attenteCle(const std::string& cle, std::uint64_t t) const {
  const auto it = cles_.find(cle);
  if (it == cles_.end() || it->second.libreA <= t) return 0;
  return it->second.libreA - t;
}

std::uint64_t LimiteurConnexions::attente(std::string_view identifiant, std::string_view adresse,
                                          std::uint64_t t) const {
  std::uint64_t a = attenteCle(cleIdentifiant(identifiant), t);
  // An empty address is skipped, otherwise all callers without one would share the key "a:".
  if (!adresse.empty()) a = std::max(a, attenteCle(cleAdresse(adresse), t));
  return a;
}

void LimiteurConnexions::fairePlace(std::uint64_t t) {
  std::erase_if(cles_, [t](const auto& c) {
    // If the clock went back, min makes the age 0; a plain subtraction would wrap and drop a
    // recent key.
    return c.second.libreA <= t && t - std::min(t, c.second.dernierEchec) >= kOubliEchecsMs;
  });
  if (cles_.size() < kClesLimiteurMax) return;
  // Encore pleine : la clé qui n'attend plus et dont le dernier échec est le plus ancien part
  // d'abord ; une clé en attente ne part qu'en dernier recours.
  const auto victime = std::min_element(cles_.begin(), cles_.end(), [t](const auto& a, const auto& b) {
    // false sorts before true, so keys no longer waiting come first, then the oldest failure.
    return std::make_tuple(a.second.libreA > t, a.second.dernierEchec) <
           std::make_tuple(b.second.libreA > t, b.second.dernierEchec);
  });
  cles_.erase(victime);
}

std::uint64_t LimiteurConnexions::noterEchecCle(std::string cle, std::uint64_t t) {
  auto it = cles_.find(cle);
  if (it == cles_.end()) {
    // Room is made only for a new key; a known one never evicts another.
    if (cles_.size() >= kClesLimiteurMax) fairePlace(t);
    it = cles_.emplace(std::move(cle), Compteur{}).first;
  }
  Compteur& c = it->second;
  // Past failures are forgotten once the wait is over and the delay has elapsed, so this failure
  // counts as the first.
  if (c.libreA <= t && t - std::min(t, c.dernierEchec) >= kOubliEchecsMs) c = Compteur{};
  if (c.echecs < UINT32_MAX) ++c.echecs;
  c.dernierEchec = t;
  const std::uint64_t duree = dureeAttente(c.echecs);
  if (duree > 0) c.libreA = t + duree;
  return duree;
}

std::uint64_t LimiteurConnexions::noterEchec(std::string_view identifiant, std::string_view adresse,
                                             std::uint64_t t) {
  std::uint64_t duree = noterEchecCle(cleIdentifiant(identifiant), t);
  // Both counters advance on every failure with an address, and the longer wait is returned.
  if (!adresse.empty()) duree = std::max(duree, noterEchecCle(cleAdresse(adresse), t));
  return duree;
}

void LimiteurConnexions::noterSucces(std::string_view identifiant, std::string_view adresse) {
  cles_.erase(cleIdentifiant(identifiant));
  if (!adresse.empty()) cles_.erase(cleAdresse(adresse));
}

}  // namespace korvan

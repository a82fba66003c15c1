/*
 * Limits reminders per order and per author from two in-memory maps of past times. refus first
 * drops expired times, so afterwards a simple lookup or a deque length settles the answer. It
 * records nothing itself: a permitted reminder counts only once noter is called.
 */
#include "core/store/frein_relances.h"

namespace korvan {
namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;

// Arrondi au supérieur, au moins 1 : « attendez 0 minute » ne se lit pas.
std::int64_t enUnites(std::int64_t ms, std::int64_t unite) { return ms <= 0 ? 1 : (ms + unite - 1) / unite; }

std::string pluriel(std::int64_t n, const char* mot) { return std::to_string(n) + " " + mot + (n > 1 ? "s" : ""); }

// Une heure passée plus grande que maintenant (horloge du poste reculée) compte comme ancienne :
// un réglage d'heure ne bloque pas les relances pendant des heures.
bool recente(std::int64_t quand, std::int64_t maintenant, std::int64_t duree) {
  // The bound is strict: a time exactly duree old has expired, so an order noted at 0 is free
  // again at 600000 ms.
  return quand <= maintenant && maintenant - quand < duree;
}

}  // namespace

void FreinRelances::oublierAnciennes(std::int64_t maintenantMs) {
  for (auto it = parCommande_.begin(); it != parCommande_.end();) {
    if (recente(it->second, maintenantMs, kIntervalleRelanceCommandeMs))
      ++it;
    else
      it = parCommande_.erase(it);
  }
  for (auto it = parAuteur_.begin(); it != parAuteur_.end();) {
    auto& heures = it->second;
    while (!heures.empty() && !recente(heures.front(), maintenantMs, kMinuteMs)) heures.pop_front();
    if (heures.empty())
      it = parAuteur_.erase(it);
    else
      ++it;
  }
}

std::optional<std::string> FreinRelances::refus(std::string_view commande, std::string_view auteur, std::int64_t maintenantMs) {
  oublierAnciennes(maintenantMs);
  if (const auto it = parCommande_.find(commande); it != parCommande_.end()) {
    // The purge leaves only unexpired times, so reste is at least 1 ms. Noted at 0 and asked at
    // 1000, it is 599000 ms, rounded up to 10 minutes.
    const std::int64_t reste = it->second + kIntervalleRelanceCommandeMs - maintenantMs;
    return "Cette commande vient d'être relancée : une nouvelle relance sera possible dans " +
           pluriel(enUnites(reste, kMinuteMs), "minute") + ".";
  }
  if (const auto it = parAuteur_.find(auteur); it != parAuteur_.end() && it->second.size() >= kRelancesParMinute) {
    // The front is the author's earliest kept time, and its expiry frees the next place: 30 s
    // after it, the wait is 30 seconds.
    const std::int64_t reste = it->second.front() + kMinuteMs - maintenantMs;
    return "Trop de relances en une minute (" + std::to_string(kRelancesParMinute) + " au plus) : réessayez dans " +
           pluriel(enUnites(reste, 1000), "seconde") + ".";
  }
  return std::nullopt;
}

void FreinRelances::noter(std::string_view commande, std::string_view auteur, std::int64_t maintenantMs) {
  parCommande_.insert_or_assign(std::string(commande), maintenantMs);
  auto it = parAuteur_.find(auteur);
  // The string key is built only for an author not yet in the map.
  if (it == parAuteur_.end()) it = parAuteur_.emplace(std::string(auteur), std::deque<std::int64_t>{}).first;
  it->second.push_back(maintenantMs);
}

}  // namespace korvan

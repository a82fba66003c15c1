/*
 * Issues random tokens that can each be exchanged once, kept in order of insertion in a vector
 * under one mutex. Issuing drops the oldest entry when the list is full; consuming first purges
 * expired entries, then removes the match.
 */
#include "host/serve/jetons_adresse.h"

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/commun/secret.h"

namespace korvan {

// A maximum of 0 becomes 1: otherwise emettre() would erase the first element of an empty vector.
JetonsAdresse::JetonsAdresse(const Horloge& horloge, std::int64_t validiteMs, std::size_t enAttenteMax)
    : horloge_(horloge), validiteMs_(validiteMs), enAttenteMax_(enAttenteMax == 0 ? 1 : enAttenteMax) {}

std::string JetonsAdresse::emettre() {
  std::string jeton = encoderHex(octetsAleatoires(32));
  std::lock_guard verrou(mutex_);
  if (enAttente_.size() >= enAttenteMax_) enAttente_.erase(enAttente_.begin());
  enAttente_.push_back({jeton, horloge_.maintenantMs()});
  return jeton;
}

bool JetonsAdresse::consommer(const std::string& jeton) {
  const std::int64_t maintenant = horloge_.maintenantMs();
  std::lock_guard verrou(mutex_);
  // An age equal to the validity is already expired: with 120,000 ms, 119,999 still passes.
  std::erase_if(enAttente_, [&](const EnAttente& e) { return maintenant - e.emisMs >= validiteMs_; });
  // Toute la liste est parcourue : la durée ne dit pas lequel a répondu.
  std::optional<std::size_t> trouve;
  for (std::size_t i = 0; i < enAttente_.size(); ++i)
    if (egalTempsConstant(enAttente_[i].jeton, jeton)) trouve = i;
  if (!trouve) return false;
  enAttente_.erase(enAttente_.begin() + static_cast<std::ptrdiff_t>(*trouve));
  return true;
}

}  // namespace korvan

/*
 * Owns one socket handle and wraps the platform's TCP calls, handing their errors back to the
 * caller.
 */
#include "host/http/socket.h"

namespace korvan {

void Descripteur::fermer() noexcept {
  if (fd_ != kPriseAucune) {
    reseau::fermer(fd_);
    // Marking the handle empty makes a second call, or the destructor after it, do nothing.
    fd_ = kPriseAucune;
  }
}

Resultat<Descripteur> lierEcoute(std::string_view ip, std::uint16_t port) {
  auto prise = reseau::ecouterTcp(ip, port);
  if (!prise) return prise.err();
  return Descripteur(prise.valeur());
}

Resultat<std::uint16_t> portLocal(Prise fd) { return reseau::portLocal(fd); }

Resultat<void> reglerNonBloquant(Prise fd, bool non_bloquant) { return reseau::reglerNonBloquant(fd, non_bloquant); }

Resultat<void> configurerConnexion(Prise fd, const LimitesHttp& limites) {
  // Blocking mode comes first, and its failure skips the delays.
  if (auto r = reglerNonBloquant(fd, false); !r) return r;
  return reseau::reglerDelais(fd, limites.delaiLecture, limites.delaiEcriture);
}

}  // namespace korvan

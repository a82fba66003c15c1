// Ce dont le cycle d'échange a besoin du serveur du réseau local. Le cœur le déclare, l'hôte
// l'implémente (host/lan) : le cœur ne connaît ni les sockets ni le HTTP.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class ServeurEquipe {
 public:
  virtual ~ServeurEquipe() = default;

  // Démarre avec un instantané (texte JSON) ; renvoie le rapport d'état.
  virtual Resultat<Json> demarrer(std::uint16_t port, std::string_view instantane) = 0;
  virtual void arreter() = 0;
  // Rapport d'état : {actif, ip, port, url_base, sessions, revision}.
  virtual Json etat() = 0;
  // Remplace l'instantané servi ; {ok, revision}.
  virtual Resultat<Json> majSnapshot(std::string_view instantane) = 0;
  // Applique au miroir seulement ce qui a changé (construireDelta) ; {ok, revision}.
  virtual Resultat<Json> majDelta(const Json& delta) = 0;
  // Vide la file des changements acceptés : {mutations, comptes_maj, invitations_maj, sessions,
  // revision}. Chaque appel rend des changements qu'aucun autre ne rendra.
  virtual Json tirerMutations() = 0;
  virtual void revoquerSession(std::string_view jeton) = 0;
  virtual bool actif() const = 0;
};

}  // namespace korvan

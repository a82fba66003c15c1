#include "host/lan/relance_wifi.h"

#include <string>

#include "core/accounts/compte.h"
#include "host/lan/api_wifi.h"
#include "host/lan/detail/json_acces.h"

namespace korvan {

using detail::texteOu;
using detail::texteOuVide;

ReponseHttp repondreRelanceWifi(const JournalRelancesWifi& journal, const Json& compte, const Json& corps) {
  // Les droits de la table des rôles du poste, comme pour les écritures du miroir.
  if (!droitsDuRole(texteOu(compte, "role", "lecteur")).peutEcrire)
    return refusApi(403, "Rôle Lecteur : accès strictement en lecture seule.");
  const std::string id = texteOuVide(corps, "id");
  if (id.empty() || id.size() > kIdRelanceMax) return refusApi(400, "Commande à relancer manquante ou invalide.");
  // L'auteur est le compte de la session, jamais un membre du corps.
  auto h = journal.journaliser(id, texteOu(compte, "identifiant", "collab"));
  if (!h) return refusApi(statutHttp(h.err().code), h.message());
  return ReponseHttp::json(200, Json{{"ok", true}, {"id", id}, {"horodatage", h.valeur()}});
}

ReponseHttp repondreRelancesWifi(const JournalRelancesWifi& journal) {
  auto r = journal.dernieres();
  if (!r) return refusApi(statutHttp(r.err().code), r.message());
  return ReponseHttp::json(200, Json{{"ok", true}, {"relances", std::move(r).valeur()}});
}

}  // namespace korvan

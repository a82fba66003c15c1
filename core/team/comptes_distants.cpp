/*
 * Merges the account list sent back by the team server into the stored accounts. Within one
 * transaction, each remote entry is matched to a local account by id, and the merge rule builds an
 * updated copy, which is written only when the rule yields one. An account taken over is no longer
 * at first access, so replaying the same list changes nothing.
 */
#include "core/team/comptes_distants.h"

#include <string>

#include "core/store/base_donnees.h"

namespace korvan {
namespace {

// Comptes lus au plus dans une réponse : le serveur n'en renvoie que ceux du poste.
constexpr std::size_t kMaxComptesDistants = 1000;
constexpr std::size_t kMaxHex = 256;

// The pointer aims into `compte` and is valid only as long as it. Null covers absent, not text,
// empty, longer than 256 characters or not hexadecimal.
const std::string* hexDe(const Json& compte, const char* cle) {
  const auto it = compte.find(cle);
  if (it == compte.end() || !it->is_string()) return nullptr;
  const auto& t = it->get_ref<const std::string&>();
  if (t.empty() || t.size() > kMaxHex) return nullptr;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return nullptr;
  return &t;
}

// An absent or non-boolean member matches neither true nor false: a remote account without
// `premier_acces` does not count as having finished.
bool booleen(const Json& objet, const char* cle, bool attendu) {
  const auto it = objet.find(cle);
  return it != objet.end() && it->is_boolean() && it->get<bool>() == attendu;
}

}  // namespace

std::optional<Json> reprendrePremierAcces(const Json& local, const Json& distant) {
  if (!local.is_object() || !distant.is_object()) return std::nullopt;
  if (!booleen(local, "premier_acces", true) || !booleen(distant, "premier_acces", false)) return std::nullopt;
  const std::string* sel = hexDe(distant, "sel_hex");
  const std::string* pin = hexDe(distant, "pin_hash_hex");
  const std::string* mdp = hexDe(distant, "mot_de_passe_hash_hex");
  if (sel == nullptr || pin == nullptr || mdp == nullptr) return std::nullopt;
  Json maj = local;
  maj["sel_hex"] = *sel;
  maj["pin_hash_hex"] = *pin;
  maj["mot_de_passe_hash_hex"] = *mdp;
  maj["premier_acces"] = false;
  return maj;
}

Resultat<std::size_t> appliquerComptesDistants(BaseDonnees& base, const Json& comptes) {
  if (!comptes.is_array() || comptes.empty()) return std::size_t{0};
  return base.enTransaction<std::size_t>("Comptes de l'équipe", [&](OperationsTransaction& ops) -> Resultat<std::size_t> {
    std::size_t n = 0;
    std::size_t lus = 0;
    for (const Json& distant : comptes) {
      // Malformed entries count too: entry 1001 ends the loop, and the updates already made are
      // kept.
      if (++lus > kMaxComptesDistants) break;
      if (!distant.is_object()) continue;
      const auto id = distant.find("id");
      if (id == distant.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
      auto local = ops.lireUn(kTableComptes, id->get_ref<const std::string&>());
      if (!local) return local.err();
      if (!local.valeur()) continue;  // un compte inconnu ici n'est jamais créé par le réseau
      auto maj = reprendrePremierAcces(*local.valeur(), distant);
      if (!maj) continue;
      if (auto r = ops.poser(kTableComptes, *maj); !r) return r.err();
      ++n;
    }
    return n;
  });
}

}  // namespace korvan

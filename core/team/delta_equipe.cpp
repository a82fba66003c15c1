/*
 * Turns a list of changed keys into a partial update in two passes. The first reads changed module
 * records one by one and merely raises flags for the shared lists; the second reads each flagged
 * list once, however many keys pointed to it. Any failed read aborts the whole delta, so a partial
 * one is never returned.
 */
#include "core/team/delta_equipe.h"

#include "core/accounts/invitation.h"
#include "core/accounts/structure.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/team/instantane_equipe.h"

namespace korvan {
namespace {

bool tableDeModule(std::string_view table) {
  for (const ConfigModule& m : modulesAtelier())
    if (m.table == table) return true;
  return false;
}

bool deFormation(const Json& fiche) {
  const auto it = fiche.find("est_formation");
  // The type test comes before the conversion, so a missing field or a non-boolean such as 1
  // counts as not training.
  return it != fiche.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

Resultat<std::optional<Json>> construireDelta(BaseDonnees& base, const std::vector<CleChangee>& cles) {
  bool comptes = false, invitations = false, tombstones = false, structure = false;
  Json fiches = Json::object();
  Json retirees = Json::object();
  for (const CleChangee& c : cles) {
    if (tableDeModule(c.table)) {
      if (c.cle.empty()) return std::optional<Json>();
      auto lue = base.lireUn(c.table, c.cle);
      if (!lue) return lue.err();
      // A stored value that is not an object also lands in the removals, by key alone.
      if (lue.valeur() && lue.valeur()->is_object() && !deFormation(*lue.valeur()))
        fiches[c.table].push_back(std::move(*lue.valeur()));
      else
        retirees[c.table].push_back(c.cle);
    } else if (c.table == kTableComptes) {
      comptes = true;
    } else if (c.table == kTableMeta) {
      // An empty key raises both flags, a key equal to kCleInvitations raises only this one, and
      // other meta keys raise neither.
      invitations = invitations || c.cle.empty() || c.cle == kCleInvitations;
      tombstones = tombstones || c.cle.empty() || c.cle == kCleTombstones;
    } else if (c.table == kTableParametres) {
      structure = structure || c.cle.empty() || c.cle == kCleStructure;
    }
  }
  Json delta = Json::object();
  if (!fiches.empty()) delta["fiches"] = std::move(fiches);
  if (!retirees.empty()) delta["retirees"] = std::move(retirees);
  if (comptes) {
    auto lus = base.lireTout(kTableComptes);
    if (!lus) return lus.err();
    delta["comptes"] = std::move(lus.valeur());
  }
  if (invitations) {
    auto lues = base.lireListeMeta(kCleInvitations);
    if (!lues) return lues.err();
    // Same conversion as in construireSnapshot, so invitations keep one shape in both.
    delta["invitations"] = avecExpirationMs(lues.valeur());
  }
  if (tombstones) {
    auto lues = base.lireTombstones();
    if (!lues) return lues.err();
    delta["tombstones"] = std::move(lues.valeur());
  }
  if (structure) {
    auto lue = structureStockee(base);
    if (!lue) return lue.err();
    delta["structure"] = std::move(lue.valeur());
  }
  return std::optional<Json>(std::move(delta));
}

}  // namespace korvan

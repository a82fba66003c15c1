/*
 * Computes the rules applied to a write without touching the database: which version number a
 * record takes, whether a write is accepted, and how the list of deletion markers evolves.
 * Versions are read in two ways, strictly for values that must be valid and leniently for what is
 * already stored, and the write decision relies on the lenient reading. Marker lists run from the
 * oldest place to the newest, and fusionnerSuppressions drops from the front when the limit is
 * exceeded.
 */
#include "core/store/regles_ecriture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/store/detail/tombstones.h"

namespace korvan {

// Strict reading: 3 and 3.0 give 3, while -1, 3.5, "3" or anything above kVersionMax give nullopt.
std::optional<std::uint64_t> versionDepuisJson(const Json& valeur) {
  if (valeur.is_number_unsigned()) {
    const auto v = valeur.get<std::uint64_t>();
    return v <= kVersionMax ? std::optional(v) : std::nullopt;
  }
  if (valeur.is_number_integer()) {
    const auto v = valeur.get<std::int64_t>();
    return v >= 0 && static_cast<std::uint64_t>(v) <= kVersionMax ? std::optional(static_cast<std::uint64_t>(v))
                                                                   : std::nullopt;
  }
  if (valeur.is_number_float()) {
    // Comparé en double avant toute conversion : un cast hors bornes serait indéfini.
    const double v = valeur.get<double>();
    if (!std::isfinite(v) || v < 0.0 || v > static_cast<double>(kVersionMax) || std::trunc(v) != v)
      return std::nullopt;
    return static_cast<std::uint64_t>(v);
  }
  return std::nullopt;
}

std::uint64_t versionStockee(const Json& fiche) {
  if (!fiche.is_object()) return 0;
  const auto it = fiche.find("version_enregistrement");
  if (it == fiche.end()) return 0;
  if (const auto v = versionDepuisJson(*it)) return *v;
  if (it->is_number()) {
    const double d = it->get<double>();
    if (std::isnan(d) || d <= 0.0) return 0;
    if (d > static_cast<double>(kVersionMax)) return kVersionMax;
    return static_cast<std::uint64_t>(d);  // flottant non entier dans les bornes : partie entière
  }
  return 0;
}

// A missing version is accepted, but one that is present must be a whole number of at least 1; 0
// is refused.
bool versionImportable(const Json& fiche) {
  if (!fiche.is_object()) return false;
  const auto it = fiche.find("version_enregistrement");
  if (it == fiche.end()) return true;
  const auto v = versionDepuisJson(*it);
  return v && *v >= 1;
}

DecisionUpsert deciderUpsert(const Json* existante, const DemandeUpsert& demande) {
  const bool existe = existante != nullptr && existante->is_object();
  std::uint64_t courante = 0;
  if (existe) {
    // Tested before the version, because a replayed operation often carries a base older than the
    // version it produced itself; it would otherwise be reported as a conflict.
    const auto it = existante->find("op_uuid");
    if (!demande.op_uuid.empty() && it != existante->end() && it->is_string() &&
        it->get_ref<const std::string&>() == demande.op_uuid)
      return {IssueUpsert::DejaAppliquee, 0};
    courante = versionStockee(*existante);
    if (demande.base_version && !demande.force && *demande.base_version < courante)
      return {IssueUpsert::Conflit, 0};
  }
  // The new version exceeds both sides: stored 5 with base 7 gives 8, and stored 5 with base 3
  // under force gives 6. With no record and no base, the first version is 1.
  const std::uint64_t base = std::max(courante, demande.base_version.value_or(0));
  if (base >= kVersionMax) return {IssueUpsert::VersionEpuisee, 0};
  return {IssueUpsert::Ecrire, base + 1};
}

Json tombstone(std::string_view table, std::string_view id, std::string_view quand, std::string_view par) {
  return Json{{"table", table}, {"id", id}, {"deleted_at", quand}, {"deleted_by", par}};
}

// Edits the list in place and returns true if at least one marker was removed.
bool retirerTombstone(std::vector<Json>& liste, std::string_view table, std::string_view id) {
  const auto avant = liste.size();
  std::erase_if(liste, [&](const Json& t) {
    return detail::texteMembre(t, "table") == table && detail::texteMembre(t, "id") == id;
  });
  return liste.size() != avant;
}

std::vector<Json> fusionnerTombstones(const std::vector<Json>& stockes, const std::vector<Json>& entrants,
                                      std::size_t max) {
  return detail::fusionnerTombstones(stockes, entrants, max);
}

std::vector<Json> fusionnerSuppressions(const std::vector<Json>& stockes, std::string_view table,
                                        const std::vector<std::string>& ids, std::string_view quand,
                                        std::string_view par, std::size_t max) {
  // La liste stockée fondue sur elle-même, comme la fusion le fait avant de poser les entrants.
  std::vector<Json> ordre = detail::fusionnerTombstones(stockes, {}, std::numeric_limits<std::size_t>::max());
  std::unordered_map<std::string, std::size_t> dejaLa;  // id → place, pour cette table
  for (std::size_t i = 0; i < ordre.size(); ++i)
    if (detail::texteMembre(ordre[i], "table") == table) dejaLa.emplace(detail::texteMembre(ordre[i], "id"), i);
  // Un id déjà tombé garde sa place et prend la nouvelle date ; un nouveau va à la fin, une
  // fois même s'il est répété (toutes ses copies portent les mêmes valeurs).
  std::unordered_set<std::string_view> vus;
  // These views point into ids, which outlives them here; each marker makes its own JSON from them
  // at the end.
  std::vector<std::string_view> nouveaux;
  for (const std::string& id : ids) {
    if (const auto it = dejaLa.find(id); it != dejaLa.end()) {
      ordre[it->second] = tombstone(table, id, quand, par);
    } else if (vus.insert(id).second) {
      nouveaux.push_back(id);
    }
  }
  const std::size_t total = ordre.size() + nouveaux.size();
  // With 5 stored, 3 new and max 4, 4 must go: all come from the stored ones, leaving 1 + 3. With
  // max 2, 6 must go: the 5 stored, then the first new one.
  std::size_t aOter = total > max ? total - max : 0;
  const std::size_t otesStockes = std::min(aOter, ordre.size());
  ordre.erase(ordre.begin(), ordre.begin() + static_cast<std::ptrdiff_t>(otesStockes));
  aOter -= otesStockes;
  ordre.reserve(ordre.size() + nouveaux.size() - aOter);
  for (std::size_t i = aOter; i < nouveaux.size(); ++i) ordre.push_back(tombstone(table, nouveaux[i], quand, par));
  return ordre;
}

}  // namespace korvan

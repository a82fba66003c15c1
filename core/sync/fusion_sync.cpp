/*
 * Compares JSON records by value and decides what a received record does to the one held here. The
 * decision looks at the stored versions first and compares contents only when they tie, so a plain
 * version difference never costs a deep comparison. The table merge applies that decision record
 * by record against an index that it updates as it goes, which is how a repeated id meets what its
 * earlier occurrence left. Conflicts carry both records and can be turned into JSON and read back,
 * with the reading side checking each member it takes. Nothing is kept between calls.
 */
#include "core/sync/fusion_sync.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "core/modules/module.h"
#include "core/store/regles_ecriture.h"

namespace korvan {
namespace {

bool estTableModule(std::string_view table) {
  for (const ConfigModule& m : modulesAtelier())
    if (m.table == table) return true;
  return false;
}

// Entier JSON (signé ou non) contre flottant : égaux seulement si le flottant est exactement
// cet entier.
bool entierEgalFlottant(const Json& entier, double f) {
  // This test must stay ahead of the casts below: converting NaN, an infinity or an out-of-range
  // value to an integer is undefined behaviour.
  if (!std::isfinite(f) || f != std::trunc(f)) return false;
  // 2^63 is exact as a double, while 2^63 − 1 would round up to it. Hence the upper bounds are
  // tested with >=.
  constexpr double k2p63 = 9223372036854775808.0;
  if (entier.is_number_unsigned()) {
    if (f < 0 || f >= 2 * k2p63) return false;
    // The comparison is made between integers. Turning the integer into a double instead would
    // round 9007199254740993 to 9007199254740992 and make two different values equal.
    return static_cast<std::uint64_t>(f) == entier.get<std::uint64_t>();
  }
  if (f < -k2p63 || f >= k2p63) return false;
  return static_cast<std::int64_t>(f) == entier.get<std::int64_t>();
}

bool nombresEgaux(const Json& a, const Json& b) {
  if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
  if (a.is_number_float()) return entierEgalFlottant(b, a.get<double>());
  if (b.is_number_float()) return entierEgalFlottant(a, b.get<double>());
  // Deux entiers : un non signé n'égale qu'un signé positif de même valeur.
  if (a.is_number_unsigned() == b.is_number_unsigned()) return a == b;
  const Json& s = a.is_number_unsigned() ? b : a;
  const Json& u = a.is_number_unsigned() ? a : b;
  // The sign is tested before the cast: -1 cast to unsigned gives 18446744073709551615, which
  // would then equal that very number.
  const std::int64_t v = s.get<std::int64_t>();
  return v >= 0 && static_cast<std::uint64_t>(v) == u.get<std::uint64_t>();
}

bool ecarte(const std::string& cle, bool premierNiveau) {
  return premierNiveau && (cle == "modifie_le" || cle == "op_uuid");
}

// La profondeur est bornée par la lecture (LimitesJson) : la récursion l'est aussi.
bool egaux(const Json& a, const Json& b, bool premierNiveau) {
  // Numbers come before the type check because 15000 and 15000.0 have different JSON types yet
  // must be equal.
  if (a.is_number() && b.is_number()) return nombresEgaux(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_object()) {
    std::size_t na = 0;
    for (const auto& [cle, va] : a.items()) {
      if (ecarte(cle, premierNiveau)) continue;
      ++na;
      const auto it = b.find(cle);
      if (it == b.end() || !egaux(va, *it, false)) return false;
    }
    // Each kept member of a was found in b, so equal counts prove that b has nothing more. {"a":1}
    // against {"a":1,"b":null} gives 1 and 2: different.
    std::size_t nb = 0;
    for (const auto& [cle, vb] : b.items())
      if (!ecarte(cle, premierNiveau)) ++nb;
    return na == nb;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!egaux(a[i], b[i], false)) return false;
    return true;
  }
  return a == b;
}

}  // namespace

Json ConflitSync::versJson() const {
  return Json{{"table", table}, {"id", id}, {"local", local}, {"distant", distant}, {"source", source}};
}

std::optional<ConflitSync> ConflitSync::depuisJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto table = j.find("table");
  const auto id = j.find("id");
  const auto distant = j.find("distant");
  if (table == j.end() || !table->is_string() || !estTableModule(table->get_ref<const std::string&>()))
    return std::nullopt;
  if (id == j.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
  const auto source = j.find("source");
  const std::string_view nom =
      source != j.end() && source->is_string() ? std::string_view(source->get_ref<const std::string&>()) : "";
  ConflitSync c;
  // A missing or unknown source does not reject the entry; it falls back to kSourcePaquet.
  c.source = std::string(nom == kSourceWifi || nom == kSourcePoste || nom == kSourceEquipe ? nom : kSourcePaquet);
  const auto local = j.find("local");
  const bool localObjet = local != j.end() && local->is_object();
  const bool distantObjet = distant != j.end() && distant->is_object();
  // The required side depends on the source, so this check has to follow the choice of c.source.
  // The other side may be missing, and then keeps its default null.
  if (c.source == kSourcePoste ? !localObjet : !distantObjet) return std::nullopt;
  c.table = table->get<std::string>();
  c.id = id->get<std::string>();
  if (distantObjet) c.distant = *distant;
  if (localObjet) c.local = *local;
  return c;
}

bool valeursEgales(const Json& a, const Json& b) { return egaux(a, b, false); }

bool fichesEgalesParValeur(const Json& a, const Json& b) { return egaux(a, b, a.is_object() && b.is_object()); }

IssueFusion deciderFusion(const Json* locale, const Json& entrant) {
  if (locale == nullptr) return IssueFusion::Ajouter;
  const std::uint64_t vEntrant = versionStockee(entrant);
  const std::uint64_t vLocal = versionStockee(*locale);
  if (vEntrant > vLocal) return IssueFusion::Remplacer;
  if (vEntrant == vLocal && !fichesEgalesParValeur(*locale, entrant)) return IssueFusion::Conflit;
  return IssueFusion::Rien;
}

ResultatFusion fusionnerTable(const Json& locaux, const std::vector<Json>& entrants, std::string_view table) {
  // Ce que la table contiendra après les écritures déjà décidées, par id.
  std::unordered_map<std::string, Json> index;
  if (locaux.is_array()) {
    for (const Json& f : locaux) {
      const auto id = f.is_object() ? f.find("id") : f.end();
      // If the stored list repeats an id, its last occurrence is the one compared.
      if (id != f.end() && id->is_string()) index.insert_or_assign(id->get<std::string>(), f);
    }
  }
  ResultatFusion r;
  for (const Json& entrant : entrants) {
    // at() and get_ref() throw when `id` is missing or is not text, so callers must filter the
    // received records first.
    const std::string& id = entrant.at("id").get_ref<const std::string&>();
    const auto it = index.find(id);
    switch (deciderFusion(it == index.end() ? nullptr : &it->second, entrant)) {
      case IssueFusion::Ajouter:
        r.aAjouter.push_back(entrant);
        // The index follows the decision: "n" received in version 1 then 2 gives one addition and
        // one replacement, not two additions.
        index.emplace(id, entrant);
        break;
      case IssueFusion::Remplacer:
        r.aRemplacer.push_back(entrant);
        it->second = entrant;
        break;
      case IssueFusion::Conflit:
        // The index keeps the local record here, so a further occurrence of this id is still
        // compared with it.
        r.conflits.push_back(ConflitSync{std::string(table), id, it->second, entrant, std::string(kSourcePaquet)});
        break;
      case IssueFusion::Rien: break;
    }
  }
  return r;
}

}  // namespace korvan

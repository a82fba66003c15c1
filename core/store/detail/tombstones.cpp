/*
 * Reads tombstones from loosely typed JSON and merges two lists into one that keeps first-seen
 * order and a maximum length. Keys are compared as text produced by texteMembre.
 */
#include "core/store/detail/tombstones.h"

#include <map>
#include <utility>

namespace korvan::detail {

// The number 5 and the string "5" both give 5, so they form the same key. Null gives the same text
// as an absent member.
std::string texteDe(const Json& valeur) {
  if (valeur.is_string()) return valeur.get<std::string>();
  if (valeur.is_null()) return {};
  return valeur.dump();
}

std::string texteMembre(const Json& objet, const char* cle) {
  if (!objet.is_object()) return {};
  const auto it = objet.find(cle);
  return it == objet.end() ? std::string() : texteDe(*it);
}

std::vector<Json> listeTombstones(const Json& valeur) {
  std::vector<Json> liste;
  if (!valeur.is_array()) return liste;
  for (const auto& t : valeur)
    if (t.is_object()) liste.push_back(t);
  return liste;
}

std::vector<Json> fusionnerTombstones(const std::vector<Json>& stockes, const std::vector<Json>& entrants,
                                      std::size_t max) {
  // Clé en paire plutôt qu'en « table|id » : aucune collision possible entre noms contenant « | ».
  std::map<std::pair<std::string, std::string>, std::size_t> position;
  std::vector<Json> ordre;
  const auto poser = [&](const Json& t) {
    if (!t.is_object()) return;
    auto cle = std::make_pair(texteMembre(t, "table"), texteMembre(t, "id"));
    const auto it = position.find(cle);
    if (it != position.end()) {
      // The whole entry is replaced, not merged field by field.
      ordre[it->second] = t;
    } else {
      position.emplace(std::move(cle), ordre.size());
      ordre.push_back(t);
    }
  };
  for (const auto& t : stockes) poser(t);
  for (const auto& t : entrants) poser(t);
  // Trimming waits until both lists are placed, as erasing earlier would shift the indexes held in
  // position. An old entry that was just updated keeps its early place and can still be dropped.
  if (ordre.size() > max) ordre.erase(ordre.begin(), ordre.end() - static_cast<std::ptrdiff_t>(max));
  return ordre;
}

}  // namespace korvan::detail

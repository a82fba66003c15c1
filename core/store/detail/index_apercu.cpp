/*
 * Derives from each module's configuration the SQL expressions the list preview reads, and the
 * index that covers them. The status key and summed fields feed one expression list, whose order
 * fixes the column positions for index and query alike.
 */
#include "core/store/detail/index_apercu.h"

#include <algorithm>

#include "core/store/detail/schema.h"

namespace korvan::detail {
namespace {

std::string type(std::string_view champ) {
  return "json_type(" + std::string(kColonneDonnees) + ", '$." + std::string(champ) + "')";
}

}  // namespace

std::string cleStatutApercu(const ConfigModule& module) {
  const ChampModule* s = champStatut(module);
  return s != nullptr ? s->cle : "statut";
}

// Keeps first-seen order, since it sets the position of each sum; two cards summing the same field
// share one pair.
std::vector<std::string> sommesApercu(const ConfigModule& module) {
  std::vector<std::string> sommes;
  for (const auto& ind : module.indicateurs)
    if (ind.formule == "somme" && std::find(sommes.begin(), sommes.end(), ind.champ) == sommes.end()) sommes.push_back(ind.champ);
  return sommes;
}

// Positions 0 to 2 are fixed, then pairs follow: est_exemple at 3, status at 5, tri at 7, sums
// from 9. With an empty tri the sums start at 7.
std::vector<std::string> expressionsApercu(const ConfigModule& module, std::string_view tri) {
  std::vector<std::string> e{"json_type(" + std::string(kColonneDonnees) + ")", "(" + type("est_formation") + " IS 'true')",
                             expressionCleModification()};
  const auto paire = [&](std::string_view cle) {
    e.push_back(type(cle));
    e.push_back(expressionChamp(cle));
  };
  paire("est_exemple");
  paire(cleStatutApercu(module));
  if (!tri.empty()) paire(tri);
  for (const auto& s : sommesApercu(module)) paire(s);
  return e;
}

std::vector<IndexApercu> indexApercu() {
  std::vector<IndexApercu> index;
  for (const ConfigModule& m : modulesAtelier()) {
    if (!m.triDefaut) continue;
    const auto c = std::find_if(m.champs.begin(), m.champs.end(), [&](const ChampModule& x) { return x.cle == m.triDefaut->colonne; });
    // A sort column not declared among the module's fields gets no index either.
    if (c == m.champs.end() || (c->type != "date" && c->type != "entier" && c->type != "montant")) continue;
    index.push_back({m.table, "idx_" + m.table + "_apercu", expressionsApercu(m, m.triDefaut->colonne)});
  }
  return index;
}

}  // namespace korvan::detail

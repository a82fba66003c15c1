// Cible libFuzzer : lecture d'un paquet de synchronisation puis fusion de ses tables avec une
// table locale fixe. Aucune base : la lecture et la fusion sont pures, chaque entrée se rejoue
// à l'identique.
//
// Invariants vérifiés en plus des sanitizers : un paquet accepté ne porte que des tables de
// modules et des fiches objets à `id` texte non vide ; la découpe sans construire retient
// exactement ce qu'une lecture de l'arbre entier retiendrait ; la fusion ne décide pas plus d'une
// issue par fiche reçue ; l'égalité par valeur est réflexive et symétrique.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/modules/module.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/fusion_sync.h"
#include "core/sync/paquet_sync.h"

namespace {

using namespace korvan;

[[noreturn]] void echec(const char* raison) {
  std::fprintf(stderr, "invariant rompu : %s\n", raison);
  std::abort();
}

const Json& locaux() {
  static const Json l = Json::array({
      Json{{"id", "a"}, {"op_uuid", "op-a"}, {"version_enregistrement", 2}, {"designation", "Porte"}, {"prix_unitaire", 15000}},
      Json{{"id", "b"}, {"version_enregistrement", 1.0}, {"o", Json{{"x", Json::array({1, 2.5, nullptr})}}}},
      Json{{"id", "c"}},
  });
  return l;
}

bool estTableModule(const std::string& t) {
  for (const auto& m : modulesAtelier())
    if (m.table == t) return true;
  return false;
}

// Ce que la lecture d'un arbre entier retient du même texte : les fiches retenues par table,
// ou rien quand elle refuserait le paquet.
std::optional<std::vector<std::pair<std::string, std::vector<Json>>>> retenuesParArbre(const Json& d, std::size_t& tombstones) {
  if (!d.is_object()) return std::nullopt;
  const auto format = d.find("version_format");
  if (format == d.end() || versionDepuisJson(*format) != std::optional<std::uint64_t>(1)) return std::nullopt;
  const auto t = d.find("tombstones");
  if (t != d.end() && !t->is_array()) return std::nullopt;
  tombstones = 0;
  if (t != d.end())
    for (const Json& e : *t) tombstones += e.is_object() ? 1 : 0;
  std::vector<std::pair<std::string, std::vector<Json>>> r;
  const auto tables = d.find("tables");
  if (tables == d.end()) return r;
  if (!tables->is_object()) return std::nullopt;
  for (const auto& m : modulesAtelier()) {
    const auto l = tables->find(m.table);
    if (l == tables->end()) continue;
    if (!l->is_array()) return std::nullopt;
    std::vector<Json> fiches;
    for (const Json& f : *l) {
      const auto id = f.is_object() ? f.find("id") : f.end();
      if (f.is_object() && id != f.end() && id->is_string() && !id->get_ref<const std::string&>().empty() &&
          versionImportable(f))
        fiches.push_back(f);
    }
    r.emplace_back(m.table, std::move(fiches));
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  auto lu = lirePaquetSync(texte);
  // La découpe sans construire et l'arbre entier (même lecteur en flux, tout gardé) disent la
  // même chose du même texte ; seul un plafond de la découpe (cause dite) peut refuser plus.
  const bool plafond = !lu && lu.message() != message::kPaquetSyncInvalide;
  const TriJson tout = [](std::span<const std::string* const>, char) { return true; };
  if (auto arbre = analyserJsonSelectif(texte, LimitesJson{kTaillePaquetSyncMax, 64, 10000, 0}, tout); arbre && !plafond) {
    std::size_t tombstones = 0;
    const auto attendu = retenuesParArbre(arbre.valeur(), tombstones);
    if (attendu.has_value() != lu.ok()) echec("découpe et arbre entier en désaccord sur le refus");
    if (attendu) {
      if (attendu->size() != lu->document.tables.size()) echec("tables retenues différentes");
      if (tombstones != lu->document.tombstones.size()) echec("suppressions retenues différentes");
      for (std::size_t i = 0; i < attendu->size(); ++i) {
        const auto& [table, fiches] = (*attendu)[i];
        const auto& tranches = lu->document.tables[i];
        if (table != tranches.table || fiches.size() != tranches.fiches.size()) echec("fiches retenues différentes");
        for (std::size_t k = 0; k < fiches.size(); ++k) {
          auto f = detail::lireTranche(texte, tranches.fiches[k]);
          if (!f || !valeursEgales(*f, fiches[k])) echec("tranche qui n'est pas la fiche de l'arbre");
        }
      }
    }
  }
  if (!lu) {
    if (!lu.message().starts_with(message::kPaquetSyncInvalide)) echec("message de refus inattendu");
    return 0;
  }
  for (const auto& t : lu->document.tombstones) {
    auto tomb = detail::lireTranche(texte, t);
    if (!tomb || !tomb->is_object()) echec("suppression retenue qui n'est pas un objet");
  }
  for (const auto& tranches : lu->document.tables) {
    const std::string& table = tranches.table;
    if (!estTableModule(table)) echec("table hors modules");
    std::vector<Json> fiches;
    for (const auto& t : tranches.fiches) {
      auto lue = detail::lireTranche(texte, t);
      if (!lue) echec("tranche retenue illisible");
      fiches.push_back(std::move(lue).valeur());
    }
    for (const Json& f : fiches) {
      if (!f.is_object() || !f.contains("id") || !f["id"].is_string() || f["id"].get_ref<const std::string&>().empty())
        echec("fiche sans id texte acceptée");
      if (!fichesEgalesParValeur(f, f)) echec("égalité non réflexive");
      for (const Json& l : locaux())
        if (fichesEgalesParValeur(f, l) != fichesEgalesParValeur(l, f)) echec("égalité non symétrique");
    }
    const ResultatFusion r = fusionnerTable(locaux(), fiches, table);
    if (r.aAjouter.size() + r.aRemplacer.size() + r.conflits.size() > fiches.size()) echec("trop d'issues");
    for (const auto& c : r.conflits)
      if (c.table != table || c.source != "paquet" || !c.local.is_object()) echec("conflit mal formé");
  }
  return 0;
}

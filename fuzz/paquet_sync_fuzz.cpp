// Cible libFuzzer : lecture d'un paquet de synchronisation puis fusion de ses tables avec une
// table locale fixe. Aucune base : la lecture et la fusion sont pures, chaque entrée se rejoue
// à l'identique.
//
// Invariants vérifiés en plus des sanitizers : un paquet accepté ne porte que des tables de
// modules et des fiches objets à `id` texte non vide ; la fusion ne décide pas plus d'une
// issue par fiche reçue ; l'égalité par valeur est réflexive et symétrique.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/modules/module.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte(reinterpret_cast<const char*>(donnees), taille);
  auto lu = lirePaquetSync(texte);
  if (!lu) {
    if (lu.message() != message::kPaquetSyncInvalide) echec("message de refus inattendu");
    return 0;
  }
  if (!lu->tombstones.is_array()) echec("tombstones qui ne sont pas une liste");
  for (const auto& [table, fiches] : lu->tables) {
    if (!estTableModule(table)) echec("table hors modules");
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

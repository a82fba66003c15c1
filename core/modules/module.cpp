#include "core/modules/module.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/modules/definitions_integrees.h"
#include "core/modules/lecture_module.h"

namespace korvan {

const std::vector<ConfigModule>& modulesAtelier() {
  // Statique locale : initialisée une fois, sans course, au premier appel.
  static const std::vector<ConfigModule> modules = [] {
    auto lus = lireModules(definitionsIntegrees());
    if (!lus) {
      // Les définitions sont figées à la construction et vérifiées par les tests : un échec
      // ici est une erreur de programmation, pas une situation que l'utilisateur peut corriger.
      std::fprintf(stderr, "%s\n", lus.message().c_str());
      std::abort();
    }
    return std::move(lus).valeur();
  }();
  return modules;
}

const ConfigModule* trouverModule(std::string_view id) {
  for (const auto& m : modulesAtelier())
    if (m.id == id) return &m;
  return nullptr;
}

const ConfigModule* trouverModuleParTable(std::string_view table) {
  for (const auto& m : modulesAtelier())
    if (m.table == table) return &m;
  return nullptr;
}

const ChampModule* champStatut(const ConfigModule& module) {
  for (const auto& champ : module.champs)
    if (champ.type == "statut") return &champ;
  return nullptr;
}

std::vector<std::string> indexSecondaires(const ConfigModule& module) {
  std::vector<std::string> candidats = {"cree_le", "est_exemple", "est_formation"};
  for (std::size_t i = 0; i < module.colonnes.size() && i < 4; ++i) candidats.push_back(module.colonnes[i]);
  std::set<std::string> vus = {"id"};
  std::vector<std::string> index;
  for (auto& nom : candidats) {
    if (nom.empty() || !vus.insert(nom).second) continue;
    index.push_back(std::move(nom));
  }
  return index;
}

}  // namespace korvan

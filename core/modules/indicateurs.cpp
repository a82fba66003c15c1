/*
 * Computes a module's dashboard figures by going through the records once per indicator. The
 * status key comes from the module's status field, and the formula name picks the calculation; an
 * unknown formula gives 0.
 */
#include "core/modules/indicateurs.h"

#include <string>

#include "core/modules/nombre.h"

namespace korvan {
namespace {

bool statutEgal(const Json& fiche, const std::string& cle_statut, std::string_view attendu) {
  if (!fiche.is_object()) return false;
  const auto it = fiche.find(cle_statut);
  return it != fiche.end() && it->is_string() && it->get_ref<const std::string&>() == attendu;
}

}  // namespace

double evaluerIndicateur(const ConfigModule& module, const Indicateur& indicateur, std::span<const Json> fiches) {
  const ChampModule* statut = champStatut(module);
  // A module without a status field falls back on the key "statut", so cancelled records can still
  // be recognised there.
  const std::string cle_statut = statut != nullptr ? statut->cle : std::string("statut");
  if (indicateur.formule == "somme") {
    double somme = 0.0;
    for (const Json& fiche : fiches) {
      // Only sums skip cancelled records; "compte" below counts them like the others.
      if (statutEgal(fiche, cle_statut, kStatutAnnule)) continue;
      somme += versNombre(fiche, indicateur.champ);
    }
    return nombreNormalise(somme);
  }
  if (indicateur.formule == "compte_statut") {
    double compte = 0.0;
    for (const Json& fiche : fiches)
      if (statutEgal(fiche, cle_statut, indicateur.statut)) compte += 1.0;
    return compte;
  }
  if (indicateur.formule == "compte") return static_cast<double>(fiches.size());
  return 0.0;
}

std::vector<double> evaluerIndicateurs(const ConfigModule& module, std::span<const Json> fiches) {
  std::vector<double> valeurs;
  valeurs.reserve(module.indicateurs.size());
  for (const auto& indicateur : module.indicateurs) valeurs.push_back(evaluerIndicateur(module, indicateur, fiches));
  return valeurs;
}

}  // namespace korvan

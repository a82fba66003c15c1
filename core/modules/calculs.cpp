#include "core/modules/calculs.h"

#include <algorithm>

#include "core/modules/module.h"
#include "core/modules/nombre.h"

namespace korvan {
namespace {

double totalCommande(const Json& f) {
  return std::max(0.0, versNombre(f, "quantite") * versNombre(f, "prix_unitaire"));
}

// Repart des opérandes et non du montant_total stocké, qui peut venir d'un import.
double resteAPayer(const Json& f) { return std::max(0.0, totalCommande(f) - versNombre(f, "montant_verse")); }

// Une marge négative reste visible : elle signale un ouvrage vendu à perte.
double margeUnitaire(const Json& f) { return versNombre(f, "prix_unitaire") - versNombre(f, "cout_revient"); }

double valeurStock(const Json& f) { return versNombre(f, "stock_actuel") * versNombre(f, "prix_unitaire"); }

struct CalculNomme {
  std::string_view nom;
  double (*calcul)(const Json&);
};

constexpr CalculNomme kCalculs[] = {
    {"total_commande", &totalCommande},
    {"reste_a_payer", &resteAPayer},
    {"marge_unitaire", &margeUnitaire},
    {"valeur_stock", &valeurStock},
};

const CalculNomme* trouverCalcul(std::string_view nom) {
  for (const auto& c : kCalculs)
    if (c.nom == nom) return &c;
  return nullptr;
}

}  // namespace

const std::vector<std::string_view>& nomsCalculs() {
  static const std::vector<std::string_view> noms = [] {
    std::vector<std::string_view> v;
    for (const auto& c : kCalculs) v.push_back(c.nom);
    return v;
  }();
  return noms;
}

bool calculConnu(std::string_view nom) { return trouverCalcul(nom) != nullptr; }

std::optional<double> calculerNomme(std::string_view nom, const Json& fiche) {
  const CalculNomme* c = trouverCalcul(nom);
  if (c == nullptr) return std::nullopt;
  return nombreNormalise(c->calcul(fiche));
}

void evaluerCalculs(const ConfigModule& module, Json& fiche) {
  if (fiche.is_null()) fiche = Json::object();
  if (!fiche.is_object()) return;
  // Ordre de définition : un calcul voit les champs calculés qui le précèdent.
  for (const auto& champ : module.champs) {
    if (champ.type != "calcule") continue;
    if (const auto valeur = calculerNomme(champ.calcul, fiche)) fiche[champ.cle] = nombreJson(*valeur);
  }
}

}  // namespace korvan

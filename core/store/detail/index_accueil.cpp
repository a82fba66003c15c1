#include "core/store/detail/index_accueil.h"

#include "core/store/detail/schema.h"

namespace korvan::detail {
namespace {

std::string type(std::string_view champ) {
  return "json_type(" + std::string(kColonneDonnees) + ", '$." + std::string(champ) + "')";
}

std::string estFormation() { return "(" + type("est_formation") + " IS 'true')"; }

std::string nombre(std::string_view champ) {
  return "(CASE WHEN " + type(champ) + " IN ('integer', 'real', 'text') THEN " + expressionChamp(champ) + " END)";
}

std::string date(std::string_view champ) {
  return "(CASE " + type(champ) + " WHEN 'text' THEN " + expressionChamp(champ) + " END)";
}

std::string texteAffiche(std::string_view champ) {
  return "(CASE " + type(champ) + " WHEN 'true' THEN 'true' WHEN 'false' THEN 'false' ELSE " + expressionChamp(champ) +
         " END)";
}

IndexAccueil index(std::string table, std::vector<std::string> expressions) {
  std::string nom = "idx_" + table + "_accueil";
  return {std::move(table), std::move(nom), std::move(expressions)};
}

}  // namespace

const IndexAccueil& indexCommandesAccueil() {
  static const IndexAccueil i = index("commandes_menuiserie",
                                      {estFormation(), nombre("reste_a_payer"), texteAffiche("nom_client"), texteAffiche("statut"),
                                       date("date_livraison"), texteAffiche("numero_commande"), "id"});
  return i;
}

const IndexAccueil& indexStockAccueil() {
  static const IndexAccueil i = index("stock_bois_quincaillerie",
                                      {estFormation(), nombre("stock_actuel"), type("seuil_alerte"), nombre("seuil_alerte")});
  return i;
}

const IndexAccueil& indexCaisseAccueil() {
  static const IndexAccueil i = index("caisse_menuiserie", {estFormation(), date("date_operation"), nombre("montant_entree"),
                                                            nombre("montant_sortie")});
  return i;
}

std::vector<const IndexAccueil*> indexAccueil() {
  return {&indexCommandesAccueil(), &indexStockAccueil(), &indexCaisseAccueil()};
}

std::string requeteAccueil(const IndexAccueil& index) {
  std::string colonnes;
  for (std::size_t i = 1; i < index.expressions.size(); ++i) {
    if (i > 1) colonnes += ", ";
    colonnes += index.expressions[i];
  }
  return "SELECT " + colonnes + " FROM " + index.table + " INDEXED BY " + index.nom + " WHERE " + index.expressions[0] +
         " = 0";
}

}  // namespace korvan::detail

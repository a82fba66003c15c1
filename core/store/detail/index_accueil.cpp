/*
 * Builds SQL text for the workshop money figures: one expression index per table, and the queries
 * that read the same values back. Each index definition is an ordered list of expressions, and
 * both query builders draw their columns from that list, so index and query text cannot drift
 * apart. The definitions are built on first use and then shared by reference.
 */
#include "core/store/detail/index_accueil.h"

#include "core/store/detail/schema.h"

namespace korvan::detail {
namespace {

// json_type gives NULL when the key is missing, so the CASE expressions below can tell an absent
// field from a present one.
std::string type(std::string_view champ) {
  return "json_type(" + std::string(kColonneDonnees) + ", '$." + std::string(champ) + "')";
}

// IS, unlike =, never yields NULL: a missing or non-boolean field gives 0, so such a record counts
// as real.
std::string estFormation() { return "(" + type("est_formation") + " IS 'true')"; }

// With no ELSE, a boolean, object, array or JSON null comes out as NULL.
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
  // The name is built before table is moved from; "caisse_menuiserie" gives
  // "idx_caisse_menuiserie_argent".
  std::string nom = "idx_" + table + "_argent";
  return {std::move(table), std::move(nom), std::move(expressions)};
}

}  // namespace

const IndexAccueil& indexCommandesAccueil() {
  static const IndexAccueil i = index("commandes_menuiserie",
                                      {estFormation(), nombre("reste_a_payer"), texteAffiche("nom_client"), texteAffiche("statut"),
                                       date("date_livraison"), texteAffiche("numero_commande"), date("date_commande"), "id"});
  return i;
}

const IndexAccueil& indexStockAccueil() {
  // The raw type of seuil_alerte sits beside its value, because nombre gives NULL both for an
  // absent threshold and for an unusable one.
  static const IndexAccueil i = index("stock_bois_quincaillerie",
                                      {estFormation(), nombre("stock_actuel"), type("seuil_alerte"), nombre("seuil_alerte"), "id"});
  return i;
}

const IndexAccueil& indexCaisseAccueil() {
  static const IndexAccueil i = index("caisse_menuiserie", {estFormation(), date("date_operation"), nombre("montant_entree"),
                                                            nombre("montant_sortie"), "id"});
  return i;
}

std::vector<const IndexAccueil*> indexAccueil() {
  return {&indexCommandesAccueil(), &indexStockAccueil(), &indexCaisseAccueil()};
}

namespace {

// Starting at 1 drops the training flag; starting at 0 keeps it and shifts every later column by
// one.
std::string colonnes(const IndexAccueil& index, std::size_t premiere) {
  std::string c;
  for (std::size_t i = premiere; i < index.expressions.size(); ++i) {
    if (i > premiere) c += ", ";
    c += index.expressions[i];
  }
  return c;
}

}  // namespace

// The filter repeats the first indexed expression, so SQLite can seek the 0 entries. INDEXED BY
// makes preparation fail if the index cannot be used, rather than falling back to a table scan.
std::string requeteAccueil(const IndexAccueil& index) {
  return "SELECT " + colonnes(index, 1) + " FROM " + index.table + " INDEXED BY " + index.nom + " WHERE " +
         index.expressions[0] + " = 0";
}

std::string requeteAccueilParCle(const IndexAccueil& index) {
  return "SELECT " + colonnes(index, 0) + " FROM " + index.table + " WHERE id = ?1";
}

std::vector<std::string> anciensIndexAccueil() {
  return {"idx_commandes_menuiserie_accueil", "idx_stock_bois_quincaillerie_accueil", "idx_caisse_menuiserie_accueil"};
}

}  // namespace korvan::detail

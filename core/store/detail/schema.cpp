/*
 * Builds the list of tables once, from five fixed entries plus one per workshop module, then turns
 * it into creation SQL. Table and index field names are checked before the list is handed out,
 * because later steps paste them into SQL text without quoting. The two expression functions
 * supply the text of the field and modification indexes.
 */
#include "core/store/detail/schema.h"

#include <stdexcept>

#include "core/modules/module.h"
#include "core/store/detail/index_accueil.h"
#include "core/store/detail/index_apercu.h"

namespace korvan::detail {
namespace {

std::vector<DefinitionTable> construire() {
  std::vector<DefinitionTable> tables = {
      {"comptes", "id", {"identifiant", "role", "actif"}, nullptr},
      {"parametres", "cle", {}, nullptr},
      {"journal", "id", {"horodatage", "action", "cible"}, nullptr},
      {"meta", "cle", {}, nullptr},
      {"formation", "id", {"apprenant_id", "module_id", "etat"}, nullptr},
  };
  for (const ConfigModule& module : modulesAtelier()) {
    DefinitionTable t{module.table, "id", {}, &module};
    // The primary key is left out since SQLite already indexes it.
    for (const std::string& champ : indexSecondaires(module))
      if (champ != t.clePrimaire) t.index.push_back(champ);
    tables.push_back(std::move(t));
  }
  // Les noms entrent dans le texte SQL : seuls des identifiants simples sont admis.
  for (const auto& t : tables) {
    if (!identifiantSimple(t.nom)) throw std::logic_error("nom de table invalide : " + t.nom);
    for (const auto& champ : t.index)
      if (!identifiantSimple(champ)) throw std::logic_error("nom de champ indexé invalide : " + champ);
  }
  return tables;
}

}  // namespace

bool identifiantSimple(std::string_view nom) {
  // The empty test must come before nom[0] is read. A name of 64 characters passes, one of 65 is
  // refused.
  if (nom.empty() || nom.size() > 64) return false;
  if (!(nom[0] >= 'a' && nom[0] <= 'z')) return false;
  // "caisse_2" passes; "Caisse", "2caisse" and "a-b" do not.
  for (char c : nom)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

const std::vector<DefinitionTable>& tablesDuSchema() {
  // Built on the first call, with initialisation guarded by the language. If construire() throws,
  // nothing is kept and the next call tries again. The vector never changes afterwards, so
  // pointers from trouverTable stay valid.
  static const std::vector<DefinitionTable> tables = construire();
  return tables;
}

const DefinitionTable* trouverTable(std::string_view nom) {
  for (const auto& t : tablesDuSchema())
    if (t.nom == nom) return &t;
  return nullptr;
}

// "role" gives json_extract(donnees, '$.role'). The name is inserted as is, so callers must pass a
// simple identifier.
std::string expressionChamp(std::string_view champ) {
  return "json_extract(" + std::string(kColonneDonnees) + ", '$." + std::string(champ) + "')";
}

// json_type yields NULL for an absent field, which matches no WHEN and falls to the empty string,
// as a number does.
std::string expressionCleModification() {
  const std::string d(kColonneDonnees);
  return "CASE json_type(" + d + ", '$.modifie_le') WHEN 'text' THEN " + expressionChamp("modifie_le") + " ELSE '' END";
}

std::vector<std::string> instructionsCreation() {
  std::vector<std::string> sql;
  for (const auto& t : tablesDuSchema()) {
    sql.push_back("CREATE TABLE IF NOT EXISTS " + t.nom + " (" + t.clePrimaire + " TEXT PRIMARY KEY NOT NULL, " +
                  std::string(kColonneDonnees) + " TEXT NOT NULL)");
    for (const auto& champ : t.index) {
      sql.push_back("CREATE INDEX IF NOT EXISTS idx_" + t.nom + "_" + champ + " ON " + t.nom + " (" +
                    expressionChamp(champ) + ")");
    }
    if (t.module != nullptr) {
      // The inner parentheses make the CASE a single indexed expression, to which DESC then
      // applies.
      sql.push_back("CREATE INDEX IF NOT EXISTS idx_" + t.nom + "_modifie_le ON " + t.nom + " ((" +
                    expressionCleModification() + ") DESC)");
    }
  }
  // Drops come before the creations below, so a name present in both lists would be rebuilt with
  // its current expressions.
  for (const auto& ancien : anciensIndexAccueil()) sql.push_back("DROP INDEX IF EXISTS " + ancien);
  for (const IndexAccueil* i : indexAccueil()) {
    // Fails here with the table's name, before any SQL is returned to run.
    if (trouverTable(i->table) == nullptr) throw std::logic_error("table de l'accueil absente du schéma : " + i->table);
    std::string colonnes;
    for (const auto& e : i->expressions) colonnes += (colonnes.empty() ? "" : ", ") + e;
    sql.push_back("CREATE INDEX IF NOT EXISTS " + i->nom + " ON " + i->table + " (" + colonnes + ")");
  }
  for (const IndexApercu& i : indexApercu()) {
    std::string colonnes;
    for (const auto& e : i.expressions) colonnes += (colonnes.empty() ? "" : ", ") + e;
    sql.push_back("CREATE INDEX IF NOT EXISTS " + i.nom + " ON " + i.table + " (" + colonnes + ")");
  }
  return sql;
}

}  // namespace korvan::detail

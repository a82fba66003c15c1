/*
 * Runs SQL through prepared statements that a connection keeps and lends out one borrower at a
 * time. A borrowed Requete is bound, stepped, and gives its statement back when destroyed. Failed
 * calls throw with the engine's message, except the rollback in the Transaction destructor, whose
 * result is ignored. Transaction uses the same cache for BEGIN and COMMIT, and counts the commits
 * that changed rows.
 */
#include "core/store/detail/sqlite.h"

namespace korvan::detail {

// This body runs before propre_ is destroyed, so st_ is still valid for a private statement too.
// The flag is released last, once the statement is ready for reuse.
Requete::~Requete() {
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
  if (occupee_ != nullptr) *occupee_ = false;
}

Requete& Requete::lier(int index, std::string_view texte) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view may die before the first step.
  // Parameter indexes start at 1.
  const int rc = sqlite3_bind_text64(st_, index, texte.data(), texte.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) cnx_->lever(rc);
  return *this;
}

Requete& Requete::lier(int index, std::int64_t entier) {
  const int rc = sqlite3_bind_int64(st_, index, entier);
  if (rc != SQLITE_OK) cnx_->lever(rc);
  return *this;
}

bool Requete::ligne() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  cnx_->lever(rc);
}

// The count is that of the latest INSERT, UPDATE or DELETE on the connection. After a BEGIN or a
// SELECT it therefore still shows an earlier write.
std::int64_t Requete::executer() {
  while (ligne()) {
  }
  return sqlite3_changes64(cnx_->brut());
}

std::string_view Requete::texte(int colonne) const {
  // The text is fetched before its length, because the fetch may convert the column and change its
  // size. The view lasts only until the next step, reset or conversion of that column.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, colonne));
  if (p == nullptr) return {};
  return {p, static_cast<std::size_t>(sqlite3_column_bytes(st_, colonne))};
}

bool Requete::estNull(int colonne) const { return sqlite3_column_type(st_, colonne) == SQLITE_NULL; }

std::int64_t Requete::entier(int colonne) const { return sqlite3_column_int64(st_, colonne); }

Json Requete::valeur(int colonne) const {
  switch (sqlite3_column_type(st_, colonne)) {
    case SQLITE_NULL: return nullptr;
    case SQLITE_INTEGER: return sqlite3_column_int64(st_, colonne);
    case SQLITE_FLOAT: return sqlite3_column_double(st_, colonne);
    default: return std::string(texte(colonne));
  }
}

Connexion::~Connexion() {
  // Les requêtes doivent être finalisées avant la fermeture de la connexion.
  cache_.clear();
}

PtrRequete Connexion::preparer(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(db_.get(), sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &st, nullptr);
  // Ownership is taken before the code is tested, so a throw leaks nothing.
  PtrRequete requete(st);
  if (rc != SQLITE_OK) lever(rc);
  return requete;
}

Requete Connexion::requete(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, EntreeCache{preparer(sql), false}).first;
  // std::map nodes do not move on insertion, so the pointer to occupee given to the Requete
  // survives later additions to the cache.
  EntreeCache& entree = it->second;
  if (entree.occupee) {
    // Sharing the busy statement would reset the outer loop's cursor and bindings. The null flag
    // tells the destructor there is no cache entry to release.
    PtrRequete propre = preparer(sql);
    sqlite3_stmt* st = propre.get();
    return Requete(*this, st, nullptr, std::move(propre));
  }
  entree.occupee = true;
  return Requete(*this, entree.requete.get(), &entree.occupee);
}

void Connexion::executer(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // The message is copied before being freed, since the exception outlives SQLite's buffer.
    std::string texte = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw ErreurSqlite(rc, texte);
  }
}

// A missing row and a NULL first column both give nullopt, while an empty text gives an empty
// string.
std::optional<std::string> Connexion::valeur(const std::string& sql) {
  sqlite3_stmt* brut = nullptr;
  const int rc = sqlite3_prepare_v2(db_.get(), sql.c_str(), static_cast<int>(sql.size()), &brut, nullptr);
  PtrRequete st(brut);
  if (rc != SQLITE_OK) lever(rc);
  const int pas = sqlite3_step(st.get());
  if (pas == SQLITE_DONE) return std::nullopt;
  if (pas != SQLITE_ROW) lever(pas);
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
  if (p == nullptr) return std::nullopt;
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
}

void Connexion::lever(int code) const {
  // sqlite3_errmsg describes the most recent call on the connection, so no other SQLite call may
  // come between the failure and this one.
  const char* message = sqlite3_errmsg(db_.get());
  throw ErreurSqlite(code, message != nullptr ? message : sqlite3_errstr(code));
}

Transaction::Transaction(Connexion& cnx) : cnx_(cnx) {
  cnx_.requete("BEGIN IMMEDIATE").executer();
  // Read once the write lock is held. If BEGIN throws, the object was never built and no rollback
  // runs.
  changementsAuDebut_ = sqlite3_total_changes64(cnx_.brut());
}

Transaction::~Transaction() {
  // Après un COMMIT manqué, SQLite peut avoir déjà tout annulé : ne rien annuler deux fois.
  if (!terminee_ && sqlite3_get_autocommit(cnx_.brut()) == 0) {
    // The result is ignored because a destructor must not throw.
    sqlite3_exec(cnx_.brut(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::valider() {
  cnx_.requete("COMMIT").executer();
  // Reached only if COMMIT did not throw. With a total of 40 at the start, 43 here counts one
  // validation and 40 counts none.
  terminee_ = true;
  // Une transaction qui n'a rien changé (opération déjà appliquée) n'est pas une écriture.
  if (sqlite3_total_changes64(cnx_.brut()) != changementsAuDebut_) ++cnx_.validations_;
}

}  // namespace korvan::detail

// Enveloppes RAII de SQLite pour le magasin : connexion, requêtes préparées mises en cache,
// transaction. Les échecs SQLite lèvent ErreurSqlite, rattrapée par chaque méthode publique de
// BaseDonnees et convertie en Resultat : aucune exception ne sort du magasin.
// Pas sûr entre fils : la connexion est protégée par le mutex de BaseDonnees.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan::detail {

// Échec d'un appel SQLite : code étendu et message du moteur.
class ErreurSqlite : public std::runtime_error {
 public:
  ErreurSqlite(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

struct FermerConnexion {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
struct FinaliserRequete {
  void operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }
};
using PtrSqlite = std::unique_ptr<sqlite3, FermerConnexion>;
using PtrRequete = std::unique_ptr<sqlite3_stmt, FinaliserRequete>;

class Connexion;

// Requête préparée empruntée au cache : liée, parcourue, puis remise à zéro (liens effacés)
// à sa destruction, prête pour le prochain emprunt. Si le même texte est déjà emprunté (appel
// imbriqué), l'emprunt reçoit une requête à lui, finalisée à la destruction.
class Requete {
 public:
  Requete(Connexion& cnx, sqlite3_stmt* st, bool* occupee, PtrRequete propre = nullptr)
      : cnx_(&cnx), st_(st), occupee_(occupee), propre_(std::move(propre)) {}
  ~Requete();
  Requete(const Requete&) = delete;
  Requete& operator=(const Requete&) = delete;

  Requete& lier(int index, std::string_view texte);
  Requete& lier(int index, std::int64_t entier);

  // Une étape : true quand une ligne est disponible, false à la fin.
  bool ligne();
  // Exécute jusqu'au bout (écritures) ; renvoie le nombre de lignes modifiées.
  std::int64_t executer();

  std::string_view texte(int colonne) const;  // vide pour NULL
  bool estNull(int colonne) const;
  std::int64_t entier(int colonne) const;
  // La colonne en valeur JSON : null, entier, décimal ou texte (un BLOB se lit en texte).
  Json valeur(int colonne) const;

 private:
  Connexion* cnx_;
  sqlite3_stmt* st_;
  bool* occupee_;  // drapeau du cache, nul pour une requête propre
  PtrRequete propre_;
};

class Connexion {
 public:
  explicit Connexion(PtrSqlite db) : db_(std::move(db)) {}
  ~Connexion();
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  sqlite3* brut() const noexcept { return db_.get(); }
  // Transactions validées (Transaction::valider) qui ont changé au moins une ligne.
  std::uint64_t validationsAvecChangement() const noexcept { return validations_; }

  // Requête tirée du cache (préparée au premier usage). Le texte SQL ne vient jamais de
  // valeurs : seulement de constantes et de noms validés du schéma.
  Requete requete(const std::string& sql);
  // Exécute un texte sans résultat (pragmas, DDL, BEGIN/COMMIT).
  void executer(const std::string& sql);
  // Première colonne de la première ligne d'un pragma ou d'une requête simple, ou nullopt.
  std::optional<std::string> valeur(const std::string& sql);

  [[noreturn]] void lever(int code) const;

 private:
  struct EntreeCache {
    PtrRequete requete;
    bool occupee = false;
  };
  PtrRequete preparer(const std::string& sql);

  friend class Transaction;
  PtrSqlite db_;
  std::map<std::string, EntreeCache, std::less<>> cache_;
  std::uint64_t validations_ = 0;
};

// Transaction d'écriture (BEGIN IMMEDIATE) : annulée à la destruction si valider() n'a pas
// abouti. L'écrivain prend le verrou d'écriture dès le début, ce qui rend la lecture puis
// l'écriture dépendante atomiques.
class Transaction {
 public:
  explicit Transaction(Connexion& cnx);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void valider();

 private:
  Connexion& cnx_;
  sqlite3_int64 changementsAuDebut_ = 0;
  bool terminee_ = false;
};

}  // namespace korvan::detail

// Outils des tests du magasin : dossier temporaire, base réelle sur une horloge fixe,
// connexion SQLite brute pour altérer le fichier ou injecter des pannes.
// Réservé aux tests ; non sûr entre fils.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/commun/plateforme/systeme.h"
#include "core/commun/dossier_temporaire.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"

namespace korvan::essai {

// 2026-11-29T10:00:00.000Z
inline constexpr std::int64_t kT0 = 1795946400000;

class DossierTemporaire {
 public:
  DossierTemporaire() {
    chemin_ = creerDossierTemporaire("korvan-store-");
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// Connexion brute à un fichier : pour lire le schéma, altérer des entrées, poser des
// déclencheurs qui font échouer une écriture au milieu d'une transaction.
class SqlBrut {
 public:
  explicit SqlBrut(const std::filesystem::path& fichier) {
    if (sqlite3_open_v2(systeme::cheminUtf8(fichier).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("ouverture brute impossible");
    sqlite3_busy_timeout(db_, 5000);
  }
  ~SqlBrut() { sqlite3_close_v2(db_); }
  SqlBrut(const SqlBrut&) = delete;
  SqlBrut& operator=(const SqlBrut&) = delete;

  void executer(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string m = message ? message : "?";
      sqlite3_free(message);
      throw std::runtime_error(m + " — " + sql);
    }
  }
  // Toutes les lignes, chaque colonne en texte ("" pour NULL).
  std::vector<std::vector<std::string>> lignes(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " — " + sql);
    std::vector<std::vector<std::string>> res;
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<std::string> ligne;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        ligne.emplace_back(t ? t : "");
      }
      res.push_back(std::move(ligne));
    }
    sqlite3_finalize(st);
    return res;
  }
  // Crée un fichier SQLite quelconque (base étrangère aux essais d'ouverture).
  static void creer(const std::filesystem::path& fichier, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(systeme::cheminUtf8(fichier).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) throw std::runtime_error("création brute impossible");
  }
  std::string valeur(const std::string& sql) {
    auto l = lignes(sql);
    return l.empty() || l[0].empty() ? std::string() : l[0][0];
  }

 private:
  sqlite3* db_ = nullptr;
};

// Horloge qui avance d'une seconde à chaque lecture : une écriture par lots ou groupée qui ne
// lirait pas l'heure exactement comme les écritures une à une donnerait d'autres `modifie_le` et
// d'autres horodatages de journal.
class HorlogeQuiAvance final : public Horloge {
 public:
  std::int64_t maintenantMs() const override { return ms_.fetch_add(1000); }

 private:
  mutable std::atomic<std::int64_t> ms_{kT0};
};

// Une base réelle dans son dossier, sur son horloge qui avance : deux d'entre elles, nourries
// différemment, se comparent.
struct BaseOuverte {
  DossierTemporaire dossier;
  HorlogeQuiAvance horloge;
  std::unique_ptr<BaseDonnees> base;
  BaseOuverte() {
    auto r = BaseDonnees::ouvrir(dossier.chemin(), horloge);
    if (!r) throw std::runtime_error(r.message());
    base = std::move(r).valeur();
  }
};

class BaseEssai : public ::testing::Test {
 protected:
  void SetUp() override { rouvrir(); }

  void rouvrir() {
    base.reset();
    auto r = BaseDonnees::ouvrir(dossier.chemin(), horloge);
    ASSERT_TRUE(r.ok()) << r.message();
    base = std::move(r).valeur();
  }

  std::filesystem::path fichier() const { return dossier.chemin() / kNomFichierBase; }

  // Tout le journal, dans l'ordre de la chaîne.
  std::vector<EntreeJournal> journal() {
    auto r = base->lireJournalRecent(1000000);
    EXPECT_TRUE(r.ok()) << r.message();
    std::vector<EntreeJournal> e = r.ok() ? r.valeur() : std::vector<EntreeJournal>{};
    return {e.rbegin(), e.rend()};
  }

  Json tombstones() {
    auto r = base->lireTombstones();
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : Json::array();
  }

  Json fiche(std::string_view table, std::string_view id) {
    auto r = base->lireUn(table, id);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() && r.valeur() ? *r.valeur() : Json();
  }

  Json ecrire(std::string_view table, const Json& partielle, std::string_view auteur = "proprietaire",
              bool formation = false) {
    auto r = base->enregistrerFiche(table, partielle, auteur, formation);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : Json();
  }

  DossierTemporaire dossier;
  HorlogeFixe horloge{kT0};
  std::unique_ptr<BaseDonnees> base;
};

}  // namespace korvan::essai

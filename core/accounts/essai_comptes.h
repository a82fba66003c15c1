// Outils des tests des comptes : dossier temporaire, base réelle sur une horloge fixe,
// comptes posés directement avec une empreinte calculée une seule fois.
// Réservé aux tests ; non sûr entre fils.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/commun/dossier_temporaire.h"
#include "core/accounts/compte.h"
#include "core/accounts/empreinte.h"
#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"

namespace korvan::essai {

// 2026-11-29T10:00:00.000Z
inline constexpr std::int64_t kT0 = 1795946400000;
inline constexpr std::string_view kPinEssai = "246810";
inline constexpr std::string_view kSelEssai = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Empreinte de kPinEssai avec kSelEssai (600 000 itérations, une fois par programme).
inline const std::string& empreinteEssai() {
  static const std::string e = deriverEmpreinte(kPinEssai, kSelEssai).valeur();
  return e;
}

class DossierTemporaire {
 public:
  DossierTemporaire() {
    chemin_ = creerDossierTemporaire("korvan-comptes-");
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

class BaseComptes : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = BaseDonnees::ouvrir(dossier.chemin(), horloge);
    ASSERT_TRUE(b.ok()) << b.message();
    base = std::move(b).valeur();
    redemarrer();
  }

  // Une nouvelle session sur la même base, comme au lancement suivant du programme.
  void redemarrer() {
    auto s = Session::demarrer(*base, horloge);
    ASSERT_TRUE(s.ok()) << s.message();
    session = std::move(s).valeur();
  }

  // Pose un compte dont le PIN est kPinEssai.
  Compte poserCompte(std::string id, std::string identifiant, std::string role, bool actif = true) {
    Compte c;
    c.id = std::move(id);
    c.identifiant = identifiant;
    c.nom_affiche = identifiant;
    c.nom_complet = "Nom de " + identifiant;
    c.role = std::move(role);
    c.sel_hex = std::string(kSelEssai);
    c.pin_hash_hex = empreinteEssai();
    c.actif = actif;
    c.cree_le = isoDepuisMs(kT0);
    auto r = base->poser(kTableComptes, c.versJson());
    EXPECT_TRUE(r.ok()) << r.message();
    return c;
  }

  std::vector<EntreeJournal> journal() {
    auto r = base->lireJournalRecent(1000000);
    EXPECT_TRUE(r.ok()) << r.message();
    std::vector<EntreeJournal> e = r.ok() ? r.valeur() : std::vector<EntreeJournal>{};
    return {e.rbegin(), e.rend()};
  }

  Json tout(std::string_view table) {
    auto r = base->lireTout(table);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : Json();
  }

  DossierTemporaire dossier;
  HorlogeFixe horloge{kT0};
  std::unique_ptr<BaseDonnees> base;
  std::unique_ptr<Session> session;
};

}  // namespace korvan::essai

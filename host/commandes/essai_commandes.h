// Outils des tests des commandes : une base à deux comptes (« patron » propriétaire, « lucie »
// lectrice), la table des commandes avec celles de la session, une plateforme en mémoire dont
// le profil est dans le dossier temporaire. Chaque test enregistre en plus les commandes qu'il
// essaie. Réservé aux tests ; non sûr entre fils.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/accounts/essai_comptes.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_comptes.h"
#include "host/plateforme/plateforme_memoire.h"

namespace korvan::essai {

class BaseCommandes : public BaseComptes {
 protected:
  void SetUp() override {
    BaseComptes::SetUp();
    poserCompte("id-1", "patron", "proprietaire");
    poserCompte("id-2", "lucie", "lecteur");
    redemarrer();
    plateforme.env["USERPROFILE"] = (dossier.chemin() / "profil").string();
    enregistrerCommandesComptes(table, *session);
  }

  // Par la commande, comme l'interface.
  void deverrouiller(const char* identifiant) {
    auto r = table.appeler("deverrouiller", {{"identifiant", identifiant}, {"pin", kPinEssai}});
    ASSERT_TRUE(r.ok()) << r.message();
  }

  // Une fiche écrite par le propriétaire, directement dans la base.
  void poserFiche(std::string_view table_module, const Json& fiche) {
    auto r = base->enregistrerFiche(table_module, fiche, "patron");
    ASSERT_TRUE(r.ok()) << r.message();
  }

  // Où les commandes écrivent leurs fichiers (sauvegardes, paquets) : Documents/<produit>.
  std::filesystem::path dossierDocuments() const {
    return std::filesystem::path(plateforme.env.at("USERPROFILE")) / "Documents" / "KORVAN Tavelor";
  }

  static std::string lire(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  PlateformeMemoire plateforme;
  TableCommandes table;
};

}  // namespace korvan::essai

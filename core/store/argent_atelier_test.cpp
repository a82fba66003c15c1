// L'argent de l'atelier lu par le cœur : la table partagée avec l'interface
// (modules/vecteurs-accueil.json), puis les fiches qui changent, et le plan de SQLite.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/store/base_donnees.h"
#include "core/store/detail/index_accueil.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;

const Json& vecteurs() {
  static const Json v = [] {
    std::ifstream f(KORVAN_VECTEURS_ACCUEIL);
    std::stringstream contenu;
    contenu << f.rdbuf();
    auto lu = lireJson(contenu.str());
    return lu ? *lu : Json();
  }();
  return v;
}

constexpr const char* kTables[][2] = {
    {"commandes", "commandes_menuiserie"}, {"stocks", "stock_bois_quincaillerie"}, {"caisse", "caisse_menuiserie"}};

class ArgentAtelier : public BaseEssai {
 protected:
  // Écrit les fiches d'un cas ; `est_formation` devient une fiche du mode formation.
  static void poser(BaseDonnees& b, const Json& tables) {
    for (const auto& [cle, table] : kTables) {
      for (Json f : tables.at(cle)) {
        const bool formation = f.value("est_formation", false);
        f.erase("est_formation");
        f.erase("id");
        auto r = b.enregistrerFiche(table, f, "proprietaire", formation);
        ASSERT_TRUE(r.ok()) << r.message();
      }
    }
  }

  Json argent(std::int64_t jour) { return argent(*base, jour); }
  static Json argent(BaseDonnees& b, std::int64_t jour) {
    auto r = b.argentAtelier(jour);
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur() : Json();
  }
};

void verifierLivraisons(const Json& obtenu, const Json& attendu) {
  EXPECT_EQ(obtenu["nombre"], attendu["nombre"]);
  Json numeros = Json::array(), ecarts = Json::array();
  for (const auto& l : obtenu["lignes"]) {
    numeros.push_back(l["numero"]);
    ecarts.push_back(l["ecart"]);
    EXPECT_FALSE(l["id"].get<std::string>().empty());
  }
  EXPECT_EQ(numeros, attendu["numeros"]);
  EXPECT_EQ(ecarts, attendu["ecarts"]);
}

TEST_F(ArgentAtelier, TablePartagee) {
  for (const Json& cas : vecteurs()["argentAtelier"]) {
    SCOPED_TRACE(cas["cas"].get<std::string>());
    // Une base neuve par cas.
    essai::DossierTemporaire d;
    auto b = BaseDonnees::ouvrir(d.chemin(), horloge);
    ASSERT_TRUE(b.ok()) << b.message();
    poser(*b.valeur(), cas["tables"]);
    const Json r = argent(*b.valeur(), cas["aujourdhui"].get<std::int64_t>());
    const Json& a = cas["attendu"];
    EXPECT_DOUBLE_EQ(r["resteARecouvrer"].get<double>(), a["resteARecouvrer"].get<double>());
    EXPECT_EQ(r["clientsDebiteurs"], a["clientsDebiteurs"]);
    EXPECT_EQ(r["caisseMois"], a["caisseMois"]);
    EXPECT_EQ(r["soldeCaisse"], a["soldeCaisse"]);
    EXPECT_EQ(r["stockBas"], a["stockBas"]);
    verifierLivraisons(r["livraisonsEnRetard"], a["livraisonsEnRetard"]);
    verifierLivraisons(r["livraisonsAVenir"], a["livraisonsAVenir"]);
    ASSERT_EQ(r["mois"].size(), static_cast<std::size_t>(kNbMoisGraphique));
    EXPECT_EQ(r["mois"][11]["mois"], 2026 * 12 + 11);
    for (std::size_t i = 0; i < r["mois"].size(); ++i) {
      const std::string k = std::to_string(i);
      const Json attendu = a["mois"].contains(k) ? a["mois"][k] : Json::array({0, 0});
      EXPECT_EQ((Json::array({r["mois"][i]["recettes"], r["mois"][i]["depenses"]})), attendu) << "mois " << i;
    }
  }
}

TEST_F(ArgentAtelier, SuitLesEcrituresEtLesSuppressions) {
  const std::int64_t jour = 20806;  // 19/12/2026
  EXPECT_EQ(argent(jour)["resteARecouvrer"], 0);
  const Json c = ecrire("commandes_menuiserie", Json{{"nom_client", "Mme Okemba"}, {"reste_a_payer", 70000},
                                                     {"date_livraison", "20/12/2026"}, {"numero_commande", "CMD-1"}});
  Json r = argent(jour);
  EXPECT_EQ(r["resteARecouvrer"], 70000);
  EXPECT_EQ(r["livraisonsAVenir"]["nombre"], 1);
  // La réponse gardée suit aussi le jour : deux jours plus tard, la livraison est en retard.
  EXPECT_EQ(argent(jour + 2)["livraisonsEnRetard"]["nombre"], 1);
  EXPECT_EQ(argent(jour)["livraisonsEnRetard"]["nombre"], 0);
  Json modifiee = c;
  modifiee.erase("op_uuid");  // une nouvelle opération, pas la même rejouée
  modifiee["statut"] = "Livré & Soldé";
  modifiee["reste_a_payer"] = 0;
  ecrire("commandes_menuiserie", modifiee);
  r = argent(jour);
  EXPECT_EQ(r["resteARecouvrer"], 0);
  EXPECT_EQ(r["livraisonsAVenir"]["nombre"], 0);
  const Json s = ecrire("stock_bois_quincaillerie", Json{{"stock_actuel", 1}, {"seuil_alerte", 4}});
  EXPECT_EQ(argent(jour)["stockBas"], 1);
  ASSERT_TRUE(base->supprimerFiches("stock_bois_quincaillerie", {s["id"].get<std::string>()}, "proprietaire").ok());
  EXPECT_EQ(argent(jour)["stockBas"], 0);
}

TEST_F(ArgentAtelier, LignesBorneesEtComptees) {
  // 20 commandes en retard : trois lignes, les plus anciennes, et le compte entier.
  for (int i = 1; i <= 20; ++i) {
    char date[11];
    std::snprintf(date, sizeof date, "%02d/11/2026", i);
    ecrire("commandes_menuiserie", Json{{"numero_commande", "CMD-" + std::to_string(100 + i)}, {"date_livraison", date}});
  }
  const Json r = argent(20806)["livraisonsEnRetard"];
  EXPECT_EQ(r["nombre"], 20);
  ASSERT_EQ(r["lignes"].size(), kLignesLivraisonMax);
  EXPECT_EQ(r["lignes"][0]["numero"], "CMD-101");
  EXPECT_EQ(r["lignes"][2]["numero"], "CMD-103");
  EXPECT_EQ(r["lignes"][0]["date"], "01/11/2026");
}

TEST_F(ArgentAtelier, LectureParLIndexDeLAccueil) {
  // Le plan parcourt l'index de l'accueil, jamais la table entière.
  essai::SqlBrut sql(fichier());
  for (const auto* index : detail::indexAccueil()) {
    SCOPED_TRACE(index->nom);
    std::string plan;
    for (const auto& l : sql.lignes("EXPLAIN QUERY PLAN " + detail::requeteAccueil(*index))) plan += l.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX " + index->nom), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace korvan

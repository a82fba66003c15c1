#include "core/sync/ecriture_poste.h"

#include <gtest/gtest.h>

#include <string>

#include "core/store/essai_base.h"
#include "core/sync/conflits_sync.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::kT0;

constexpr const char* kTable = "commandes_menuiserie";
constexpr const char* kId = "c0ffee00c0ffee00";

// Le cas du ticket : le Propriétaire ouvre la commande en v1 ; un collaborateur (cycle
// d'échange) écrit 150 000 en v2 ; le Propriétaire enregistre 95 000 sur sa v1.
class EcriturePoste : public BaseEssai {
 protected:
  void SetUp() override {
    BaseEssai::SetUp();
    ecrire(kTable, Json{{"id", kId}, {"numero_commande", "CMD-ZTR-003"}, {"nom_client", "Mme Ebouka"},
                        {"prix_unitaire", 120000}});
    collaborateur = ecrire(kTable, Json{{"id", kId}, {"prix_unitaire", 150000}}, "operateur1");
    ASSERT_EQ(collaborateur["version_enregistrement"], 2);
  }

  Resultat<IssueEnregistrementPoste> enregistrer(const Json& valeurs, std::optional<std::uint64_t> base_lue,
                                                 bool formation = false) {
    return enregistrerFicheDuPoste(*base, kTable, valeurs, "proprietaire", formation, base_lue);
  }
  std::vector<ConflitSync> conflits() { return conflitsEnAttente(*base).valeur(); }
  std::size_t entrees() { return journal().size(); }

  const Json saisie{{"id", kId}, {"numero_commande", "CMD-ZTR-003"}, {"nom_client", "Mme Ebouka"},
                    {"prix_unitaire", 95000}};
  Json collaborateur;
};

TEST_F(EcriturePoste, VersionPerimeeNEcritRienEtMetLeConflitEnAttente) {
  const std::size_t avant = entrees();
  auto r = enregistrer(saisie, 1);
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_TRUE(r->conflit);
  EXPECT_TRUE(r->fiche.is_null());
  EXPECT_EQ(fiche(kTable, kId), collaborateur);  // rien d'écrasé
  EXPECT_EQ(entrees(), avant);                   // ni entrée de journal

  const auto attente = conflits();  // relu du magasin : survit à un redémarrage
  ASSERT_EQ(attente.size(), 1u);
  const ConflitSync& c = attente[0];
  EXPECT_EQ(c.source, "poste");
  EXPECT_EQ(c.table, kTable);
  EXPECT_EQ(c.id, kId);
  EXPECT_EQ(c.distant, collaborateur);
  // La saisie entière, sur la version où elle a été faite ; les membres de gestion de la fiche
  // stockée restent (création gardée).
  EXPECT_EQ(c.local["prix_unitaire"], 95000);
  EXPECT_EQ(c.local["nom_client"], "Mme Ebouka");
  EXPECT_EQ(c.local["version_enregistrement"], 1);
  EXPECT_EQ(c.local["cree_le"], collaborateur["cree_le"]);
  EXPECT_NE(c.local["op_uuid"], collaborateur["op_uuid"]);

  // Un second essai sur la même version périmée remplace le conflit, n'en ajoute pas.
  Json autre = saisie;
  autre["prix_unitaire"] = 97000;
  ASSERT_TRUE(enregistrer(autre, 1)->conflit);
  ASSERT_EQ(conflits().size(), 1u);
  EXPECT_EQ(conflits()[0].local["prix_unitaire"], 97000);
}

TEST_F(EcriturePoste, VersionAJourOuSansVersionEcritCommeLeMagasin) {
  struct Cas {
    const char* nom;
    std::optional<std::uint64_t> base_lue;
    bool formation;
  };
  const Cas cas[] = {
      {"version lue = version stockée", 2, false},
      {"version lue plus récente (base restaurée plus ancienne)", 9, false},
      {"sans version lue", std::nullopt, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::uint64_t stockee = versionStockee(fiche(kTable, kId));
    auto r = enregistrer(saisie, c.base_lue, c.formation);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_FALSE(r->conflit);
    EXPECT_EQ(r->fiche["prix_unitaire"], 95000);
    EXPECT_EQ(fiche(kTable, kId), r->fiche);
    EXPECT_EQ(versionStockee(r->fiche), std::max<std::uint64_t>(stockee, c.base_lue.value_or(0)) + 1);
    EXPECT_EQ(journal().back().action, "MODIFICATION");
  }
  EXPECT_TRUE(conflits().empty());
  // Une création n'a pas de version lue : jamais de conflit.
  auto nouvelle = enregistrer(Json{{"nom_client", "Nouveau"}}, std::nullopt);
  ASSERT_TRUE(nouvelle.ok());
  EXPECT_EQ(nouvelle->fiche["version_enregistrement"], 1);
  // En mode formation, la fiche d'entraînement s'écrit sans comparaison de version ni conflit.
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "f1"}, {"x", 1}}, "p", true).ok());
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", "f1"}, {"x", 2}}, "p", true).ok());
  auto formation = enregistrer(Json{{"id", "f1"}, {"x", 3}}, 1, true);
  ASSERT_TRUE(formation.ok());
  EXPECT_FALSE(formation->conflit);
  EXPECT_TRUE(conflits().empty());
}

TEST_F(EcriturePoste, LeChoixGardeLUneOuLAutreValeur) {
  for (const auto choix : {ChoixConflit::Local, ChoixConflit::Distant}) {
    SCOPED_TRACE(choix == ChoixConflit::Local ? "garder la saisie" : "prendre la fiche stockée");
    const std::uint64_t stockee = versionStockee(fiche(kTable, kId));
    ASSERT_TRUE(enregistrer(saisie, stockee - 1)->conflit);
    auto r = resoudreConflit(*base, kTable, kId, choix, "proprietaire", kT0 + 60000);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_TRUE(r->resolu);
    const Json apres = fiche(kTable, kId);
    EXPECT_EQ(apres["prix_unitaire"], choix == ChoixConflit::Local ? 95000 : 150000);
    EXPECT_EQ(versionStockee(apres), stockee + 1);
    EXPECT_EQ(apres["nom_client"], "Mme Ebouka");
    EXPECT_EQ(journal().back().action, choix == ChoixConflit::Local ? "CONFLIT_RESOLU_LOCAL" : "CONFLIT_RESOLU_DISTANT");
    EXPECT_TRUE(conflits().empty());
    if (choix == ChoixConflit::Local) {
      // Le collaborateur écrit encore, pour le tour suivant.
      ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", kId}, {"prix_unitaire", 150000}}, "operateur1").ok());
    }
  }
  EXPECT_TRUE(base->verifierJournal()->intact);
}

TEST_F(EcriturePoste, FicheQuiBougeOuDisparaitAvantLeChoix) {
  ASSERT_TRUE(enregistrer(saisie, 1)->conflit);
  // Le collaborateur écrit encore (v3) : le choix ne l'écrase pas, la saisie reste en attente.
  const Json v3 = ecrire(kTable, Json{{"id", kId}, {"prix_unitaire", 160000}}, "operateur1");
  auto r = resoudreConflit(*base, kTable, kId, ChoixConflit::Local, "proprietaire", kT0);
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r->resolu);
  EXPECT_EQ(fiche(kTable, kId), v3);
  ASSERT_EQ(conflits().size(), 1u);
  EXPECT_EQ(conflits()[0].distant, v3);
  EXPECT_EQ(conflits()[0].local["prix_unitaire"], 95000);

  // Puis il la supprime : le conflit se relit (côté stocké vide) et la saisie peut revenir.
  ASSERT_TRUE(base->supprimerFiches(kTable, {kId}, "operateur1").ok());
  auto r2 = resoudreConflit(*base, kTable, kId, ChoixConflit::Distant, "proprietaire", kT0);
  ASSERT_TRUE(r2.ok());
  EXPECT_FALSE(r2->resolu);
  ASSERT_EQ(conflits().size(), 1u);
  EXPECT_TRUE(conflits()[0].distant.is_null());
  // « Prendre la version distante » : la suppression reste.
  auto r3 = resoudreConflit(*base, kTable, kId, ChoixConflit::Distant, "proprietaire", kT0);
  ASSERT_TRUE(r3.ok());
  EXPECT_TRUE(r3->resolu);
  EXPECT_TRUE(fiche(kTable, kId).is_null());
  EXPECT_EQ(tombstones().size(), 1u);
  // Même histoire, « Garder ma version locale » : la saisie revient, le tombstone part.
  ASSERT_TRUE(base->enregistrerFiche(kTable, Json{{"id", kId}, {"prix_unitaire", 1}}, "operateur1").ok());
  ASSERT_TRUE(enregistrer(saisie, 0).ok());  // version 0 < 1 : conflit
  ASSERT_EQ(conflits().size(), 1u);
  ASSERT_TRUE(base->supprimerFiches(kTable, {kId}, "operateur1").ok());
  ASSERT_FALSE(resoudreConflit(*base, kTable, kId, ChoixConflit::Local, "proprietaire", kT0)->resolu);
  auto r4 = resoudreConflit(*base, kTable, kId, ChoixConflit::Local, "proprietaire", kT0);
  ASSERT_TRUE(r4.ok());
  EXPECT_TRUE(r4->resolu);
  EXPECT_EQ(fiche(kTable, kId)["prix_unitaire"], 95000);
  EXPECT_TRUE(tombstones().empty());
}

TEST(ConflitSyncLu, SourcePosteAdmetUnCoteStockeVide) {
  const Json local{{"id", "x"}, {"a", 1}};
  struct Cas {
    Json entree;
    bool lu;
  };
  const Cas cas[] = {
      {Json{{"table", kTable}, {"id", "x"}, {"local", local}, {"distant", nullptr}, {"source", "poste"}}, true},
      {Json{{"table", kTable}, {"id", "x"}, {"local", nullptr}, {"distant", local}, {"source", "poste"}}, false},
      {Json{{"table", kTable}, {"id", "x"}, {"local", local}, {"distant", nullptr}, {"source", "paquet"}}, false},
      {Json{{"table", kTable}, {"id", "x"}, {"local", nullptr}, {"distant", local}, {"source", "wifi"}}, true},
      {Json{{"table", "comptes"}, {"id", "x"}, {"local", local}, {"distant", local}, {"source", "poste"}}, false},
  };
  for (const auto& c : cas) {
    const auto lu = ConflitSync::depuisJson(c.entree);
    EXPECT_EQ(lu.has_value(), c.lu) << c.entree.dump();
    if (lu) {
      EXPECT_EQ(lu->versJson(), c.entree);
    }
  }
}

}  // namespace
}  // namespace korvan

#include <memory>

#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::SqlBrut;

constexpr const char* kCommandes = "commandes_menuiserie";
constexpr const char* kCaisse = "caisse_menuiserie";

// Chaque base a son horloge qui avance : l'écriture groupée doit lire l'heure exactement comme
// les écritures une à une.
using essai::BaseOuverte;

ChangementFiche ecriture(const char* table, const char* auteur, Json fiche) {
  return ChangementFiche{false, table, auteur, std::move(fiche), {}, std::nullopt};
}
ChangementFiche suppression(const char* table, const char* auteur, const char* id) {
  return ChangementFiche{true, table, auteur, Json(), id, std::nullopt};
}

// Tables, auteurs, refus et rejeux mêlés ; chaque changement a son auteur.
std::vector<ChangementFiche> suiteMelee() {
  return {
      ecriture(kCommandes, "ali", {{"id", "a"}, {"op_uuid", "op-a"}, {"nom_client", "A"}}),
      ecriture(kCaisse, "bea", {{"id", "k"}, {"op_uuid", "op-k"}, {"libelle", "acompte"}}),
      ecriture("comptes", "ali", {{"id", "intrus"}}),  // table hors des modules : refusée
      ecriture(kCommandes, "bea", {{"id", "a"}, {"op_uuid", "op-a2"}, {"quantite", 3}}),
      ecriture(kCommandes, "ali", {{"id", "a"}, {"op_uuid", "op-a"}, {"nom_client", "rejouée"}}),
      ecriture(kCommandes, "chris", Json("texte")),  // refusée
      suppression(kCaisse, "chris", "k"),
      ecriture(kCommandes, "ali", {{"id", "b"}, {"op_uuid", "op-b"}, {"champ", std::string(25000, 'x')}}),  // trop grand
      suppression(kCommandes, "bea", "absente"),
      ecriture(kCaisse, "ali", {{"id", "k"}, {"op_uuid", "op-k2"}, {"libelle", "revenu"}}),
  };
}

// Ce que la suite donne écrite une à une par les méthodes ordinaires.
std::vector<std::string> ecrireUneAUne(BaseDonnees& b, const std::vector<ChangementFiche>& suite) {
  std::vector<std::string> issues;
  for (const auto& c : suite) {
    if (c.suppression) {
      auto r = b.supprimerFiches(c.table, {c.id}, c.auteur);
      issues.push_back(r ? "" : r.message());
    } else {
      auto r = b.enregistrerFiche(c.table, c.fiche, c.auteur, false);
      issues.push_back(r ? "" : r.message());
    }
  }
  return issues;
}

std::vector<std::string> messages(const BilanEcritureGroupee& bilan) {
  std::vector<std::string> m;
  for (const auto& i : bilan.issues) m.push_back(i ? "" : i.message());
  return m;
}

Json etatComparable(BaseDonnees& b) {
  Json j = Json::array();
  auto entrees = b.lireJournalRecent(100000).valeur();
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it)
    j.push_back(Json::array({it->horodatage, it->utilisateur, it->action, it->cible, it->details, it->hash_courant}));
  return Json{{"commandes", b.lireTout(kCommandes).valeur()},
              {"caisse", b.lireTout(kCaisse).valeur()},
              {"tombstones", b.lireTombstones().valeur()},
              {"journal", j}};
}

TEST(EcritureGroupee, MemesFichesMemeJournalQueChangementParChangement) {
  const auto suite = suiteMelee();
  BaseOuverte uneAUne;
  const auto attendues = ecrireUneAUne(*uneAUne.base, suite);
  // Quelle que soit la taille des transactions, la même base.
  for (const std::size_t parTransaction : {std::size_t{1}, std::size_t{3}, kChangementsParTransaction}) {
    SCOPED_TRACE(parTransaction);
    BaseOuverte groupee;
    const std::uint64_t avant = groupee.base->revision();
    OptionsEcritureGroupee o;
    o.parTransaction = parTransaction;
    const auto bilan = groupee.base->ecrireChangements(suite, o);
    EXPECT_FALSE(bilan.echec);
    EXPECT_EQ(messages(bilan), attendues);
    EXPECT_EQ(etatComparable(*groupee.base), etatComparable(*uneAUne.base));
    EXPECT_TRUE(groupee.base->verifierJournal().valeur().intact);
    // Une révision par transaction validée qui a changé quelque chose : une seule pour tout le
    // groupe ; une par changement effectif (7 sur 10) fiche par fiche.
    const std::uint64_t attendu = parTransaction == 1 ? 7 : (suite.size() + parTransaction - 1) / parTransaction;
    EXPECT_EQ(groupee.base->revision() - avant, attendu);
  }
  // Les refus attendus sont bien ceux du magasin.
  EXPECT_EQ(attendues[2], "Table de module inconnue : comptes");
  EXPECT_EQ(attendues[5], "Fiche invalide : objet attendu.");
  EXPECT_NE(attendues[7].find("au plus 20000"), std::string::npos) << attendues[7];
  EXPECT_EQ(attendues[4], "");  // op_uuid rejoué : sans effet, pas un refus
}

// Budget épuisé : une transaction, puis rien ; la suite reprise plus tard donne la même base.
TEST(EcritureGroupee, BudgetEpuiseApresLaPremiereTransactionPuisReprise) {
  const auto suite = suiteMelee();
  BaseOuverte uneAUne;
  (void)ecrireUneAUne(*uneAUne.base, suite);
  BaseOuverte groupee;
  OptionsEcritureGroupee o;
  o.parTransaction = 4;
  int demandes = 0;
  o.continuer = [&] {
    ++demandes;
    return false;
  };
  const auto premier = groupee.base->ecrireChangements(suite, o);
  EXPECT_FALSE(premier.echec);
  ASSERT_EQ(premier.issues.size(), 4u);
  EXPECT_EQ(demandes, 1);
  EXPECT_EQ(groupee.base->lireTout(kCommandes).valeur().size(), 1u);
  o.continuer = nullptr;
  const std::vector<ChangementFiche> reste(suite.begin() + 4, suite.end());
  const auto second = groupee.base->ecrireChangements(reste, o);
  EXPECT_EQ(second.issues.size(), reste.size());
  EXPECT_EQ(etatComparable(*groupee.base), etatComparable(*uneAUne.base));
}

// Une panne de stockage annule la transaction en cours seulement : les transactions déjà
// validées restent, et le bilan ne nomme qu'elles.
TEST(EcritureGroupee, UnePanneGardeLesTransactionsValideesEtArreteLaSuite) {
  BaseOuverte b;
  SqlBrut sql(b.dossier.chemin() / kNomFichierBase);
  sql.executer("CREATE TRIGGER panne BEFORE INSERT ON journal WHEN (SELECT count(*) FROM journal) >= 3"
               " BEGIN SELECT RAISE(ABORT, 'panne simulée'); END");
  std::vector<ChangementFiche> suite;
  for (int i = 0; i < 6; ++i)
    suite.push_back(ecriture(kCommandes, "ali", {{"id", "f" + std::to_string(i)}, {"op_uuid", "op" + std::to_string(i)}}));
  OptionsEcritureGroupee o;
  o.parTransaction = 2;
  const auto bilan = b.base->ecrireChangements(suite, o);
  ASSERT_TRUE(bilan.echec);
  EXPECT_EQ(bilan.echec->code, CodeErreur::Interne);
  EXPECT_NE(bilan.echec->message.find("panne simulée"), std::string::npos) << bilan.echec->message;
  ASSERT_EQ(bilan.issues.size(), 2u);
  EXPECT_EQ(b.base->lireTout(kCommandes).valeur().size(), 2u);
  sql.executer("DROP TRIGGER panne");
  const std::vector<ChangementFiche> reste(suite.begin() + 2, suite.end());
  const auto reprise = b.base->ecrireChangements(reste, o);
  EXPECT_FALSE(reprise.echec);
  EXPECT_EQ(b.base->lireTout(kCommandes).valeur().size(), 6u);
  EXPECT_TRUE(b.base->verifierJournal().valeur().intact);
}

}  // namespace
}  // namespace korvan

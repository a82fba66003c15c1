// Signal « écriture validée » : la révision n'avance que pour une transaction validée qui a
// changé des lignes, quelle que soit la méthode ; les observateurs l'apprennent après la
// validation, mutex d'écriture rendu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr std::string_view kT = "commandes_menuiserie";

using EcrituresValidees = BaseEssai;

// The cases share one store and run in table order, so some lean on earlier ones: the second
// replays op1 on the r1 that the first created and gets the stored record back without a write,
// and the deletion removes the "a" written by the batch.
TEST_F(EcrituresValidees, LaRevisionNAvanceQuePourUneEcritureValidee) {
  const struct {
    const char* quoi;
    // The two refusal cases negate ok(), so true means the outcome that the case expects, and a
    // refused call that succeeded would fail the test.
    std::function<bool(BaseDonnees&)> faire;  // vrai : l'appel a réussi
    std::uint64_t pas;
  } cas[] = {
      {"fiche neuve", [](BaseDonnees& b) { return b.enregistrerFiche(kT, {{"id", "r1"}, {"op_uuid", "op1"}}, "p").ok(); }, 1},
      {"op_uuid déjà appliqué", [](BaseDonnees& b) { return b.enregistrerFiche(kT, {{"id", "r1"}, {"op_uuid", "op1"}}, "p").ok(); }, 0},
      {"table inconnue", [](BaseDonnees& b) { return !b.enregistrerFiche("inconnue", {{"id", "r2"}}, "p").ok(); }, 0},
      {"lot de trois, une transaction",
       [](BaseDonnees& b) { return b.enregistrerFiches(kT, Json::array({{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}}), "p").ok(); },
       1},
      {"suppression", [](BaseDonnees& b) { return b.supprimerFiches(kT, {"a"}, "p").ok(); }, 1},
      {"paramètre", [](BaseDonnees& b) { return b.poser(kTableParametres, {{"cle", "x"}, {"valeur", 1}}).ok(); }, 1},
      {"journal", [](BaseDonnees& b) { return b.ajouterEntreeJournal("p", "ESSAI", "c", "d").ok(); }, 1},
      {"transaction refusée par son corps",
       [](BaseDonnees& b) {
         // The body writes before it refuses, so a step of 0 shows that rows changed in a
         // cancelled transaction do not count.
         return !b.enTransaction("Essai", [](OperationsTransaction& ops) -> Resultat<void> {
                    (void)ops.poser(kTableParametres, {{"cle", "y"}, {"valeur", 2}});
                    return erreur(CodeErreur::Invalide, "non");
                  }).ok();
       },
       0},
      {"lectures", [](BaseDonnees& b) { return b.lireTout(kT).ok() && b.compteursAccueil().ok() && b.verifierJournal().ok(); }, 0},
  };
  for (const auto& c : cas) {
    const std::uint64_t avant = base->revision();
    EXPECT_TRUE(c.faire(*base)) << c.quoi;
    EXPECT_EQ(base->revision(), avant + c.pas) << c.quoi;
  }
}

TEST_F(EcrituresValidees, UnEchecDeStockageNAvancePasLaRevision) {
  // The trigger is stored in the database file, so it outlives this temporary connection and acts
  // on the store's own one. The write then fails at the insert, inside the open transaction: a
  // storage failure, not a refusal by the rules.
  SqlBrut(fichier()).executer(std::string("CREATE TRIGGER panne BEFORE INSERT ON ") + std::string(kT) +
                              " BEGIN SELECT RAISE(ABORT, 'disque plein simulé'); END");
  const std::uint64_t avant = base->revision();
  std::vector<std::uint64_t> recues;
  auto abonnement = base->observerEcritures([&](std::uint64_t r) { recues.push_back(r); });
  EXPECT_FALSE(base->enregistrerFiche(kT, {{"id", "r1"}}, "p").ok());
  EXPECT_EQ(base->revision(), avant);
  EXPECT_TRUE(recues.empty());
}

TEST_F(EcrituresValidees, LesObservateursApprennentChaqueEcritureApresSaValidation) {
  std::vector<std::uint64_t> premier;
  std::vector<std::string> vus;
  auto a = base->observerEcritures([&](std::uint64_t r) { premier.push_back(r); });
  // Mutex d'écriture rendu et écriture validée : l'observateur la lit déjà.
  auto b = base->observerEcritures([&](std::uint64_t) {
    auto f = base->lireUn(kT, "r1");
    // "?" marks a failed read or an absent record, so a call made before the first write is
    // visible would leave "?" where "Mabiala" is expected.
    vus.push_back(f.ok() && f.valeur() ? (*f.valeur())["client"].get<std::string>() : "?");
  });
  const std::uint64_t depart = base->revision();
  ASSERT_TRUE(base->enregistrerFiche(kT, {{"id", "r1"}, {"client", "Mabiala"}}, "p").ok());
  ASSERT_TRUE(base->enregistrerFiche(kT, {{"id", "r1"}, {"client", "Bakala"}}, "p").ok());
  // The observer receives the revision reached by the write it is told about, one call per
  // transaction.
  EXPECT_EQ(premier, (std::vector<std::uint64_t>{depart + 1, depart + 2}));
  EXPECT_EQ(vus, (std::vector<std::string>{"Mabiala", "Bakala"}));

  a.resilier();
  BaseDonnees::Abonnement deplace = std::move(b);
  // This third write touches another table and still reaches the moved subscription, which reads
  // r1 again and takes vus from 2 to 3 entries.
  ASSERT_TRUE(base->poser(kTableParametres, {{"cle", "x"}, {"valeur", 1}}).ok());
  EXPECT_EQ(premier.size(), 2u) << "résilié : plus d'appel";
  EXPECT_EQ(vus.size(), 3u) << "un abonnement déplacé reste actif";
  // Assigning an empty subscription ends the one held until then, so the next write leaves vus at
  // 3.
  deplace = BaseDonnees::Abonnement();
  ASSERT_TRUE(base->poser(kTableParametres, {{"cle", "x"}, {"valeur", 2}}).ok());
  EXPECT_EQ(vus.size(), 3u);
  // Two records and two settings make four steps; the last one counts although no observer is
  // left.
  EXPECT_EQ(base->revision(), depart + 4);
}

}  // namespace
}  // namespace korvan

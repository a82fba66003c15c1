#include "core/sync/essai/boucle_pannes.h"

#include <gtest/gtest.h>

namespace korvan::essai {
namespace {

// Échantillon des boucles de pannes (un rang sur vingt-neuf, chaque genre) : la boucle entière, sur
// tous les rangs, est le banc bench/sync/banc_pannes.
TEST(BouclePannes, ChaqueEcritureSurvitAChaqueGenreDePanne) {
  OptionsBoucle o;
  o.pas = 29;
  const auto bilan = bouclerPannes(o);
  ASSERT_EQ(bilan.scenarios.size(), 8u);
  for (const auto& s : bilan.scenarios) {
    SCOPED_TRACE(s.nom);
    EXPECT_GT(s.etapes, 0);
    EXPECT_GT(s.pannes, 0);
    // Une panne injectée à chaque essai ne fait pas toujours échouer l'opération (une lecture
    // reprise, un fichier de copie temporaire) ; au moins certaines doivent être annoncées.
    EXPECT_GT(s.echecsAnnonces, 0);
  }
  for (const auto& d : bilan.defauts) ADD_FAILURE() << d;
}

// L'import d'un paquet (suppressions reçues, puis chaque table) est une seule transaction : une
// panne à n'importe quel rang le laisse tout entier absent, jamais à moitié.
TEST(BouclePannes, ImportDUnPaquetToutOuRienAChaqueRang) {
  OptionsBoucle o;
  o.seulement = {"import d'un paquet de synchronisation"};
  o.genres = {GenrePanne::Persistante};
  const auto bilan = bouclerPannes(o);
  for (const auto& d : bilan.defauts) ADD_FAILURE() << d;
  ASSERT_EQ(bilan.scenarios.size(), 1u);
  EXPECT_GT(bilan.scenarios[0].echecsAnnonces, 0);
}

}  // namespace
}  // namespace korvan::essai

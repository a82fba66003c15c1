// Frein des relances : la règle seule sur une suite d'heures, puis par le magasin (horloge de
// l'essai avancée à la main, journal non écrit quand le frein refuse).
#include "core/store/frein_relances.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

constexpr std::int64_t kMin = 60 * 1000;

struct Demande {
  std::int64_t ms;
  const char* commande;
  const char* auteur;
  const char* refus;  // début du message attendu, nullptr : permise (et notée)
};

TEST(FreinRelances, SuiteDeDemandes) {
  std::vector<Demande> suite = {
      {0, "c1", "awa", nullptr},
      {1000, "c1", "awa", "Cette commande vient d'être relancée : une nouvelle relance sera possible dans 10 minutes."},
      {9 * kMin + 1000, "c1", "ben", "Cette commande vient d'être relancée : une nouvelle relance sera possible dans 1 minute."},
      {10 * kMin, "c1", "ben", nullptr},  // l'intervalle est passé, pour tout auteur
  };
  // Dix commandes différentes dans la même minute : la onzième attend la fin de la minute de la
  // première ; un autre auteur n'est pas freiné.
  for (int i = 0; i < 10; ++i) suite.push_back({20 * kMin + i * 1000, nullptr, "awa", nullptr});
  suite.push_back({20 * kMin + 30000, "d-10", "awa", "Trop de relances en une minute (10 au plus) : réessayez dans 30 secondes."});
  suite.push_back({20 * kMin + 30000, "d-10", "ben", nullptr});
  suite.push_back({21 * kMin, "d-11", "awa", nullptr});  // la première de la minute est sortie
  // Horloge du poste reculée d'une heure : rien de plus récent que maintenant ne bloque.
  suite.push_back({-40 * kMin, "c1", "awa", nullptr});

  FreinRelances frein;
  std::vector<std::string> noms;
  for (std::size_t i = 0; i < suite.size(); ++i) {
    const auto& d = suite[i];
    noms.push_back(d.commande ? d.commande : "n-" + std::to_string(i));
    SCOPED_TRACE(std::to_string(d.ms) + " " + noms.back() + " " + d.auteur);
    const auto r = frein.refus(noms.back(), d.auteur, d.ms);
    if (d.refus == nullptr) {
      EXPECT_FALSE(r) << *r;
      frein.noter(noms.back(), d.auteur, d.ms);
    } else {
      ASSERT_TRUE(r);
      EXPECT_EQ(*r, d.refus);
    }
  }
}

using essai::BaseEssai;

TEST_F(BaseEssai, RelancesFreineesSansRienEcrire) {
  std::vector<std::string> ids;
  for (int i = 0; i < 12; ++i)
    ids.push_back(ecrire("commandes_menuiserie", Json{{"numero_commande", "CMD-" + std::to_string(i)}, {"reste_a_payer", 1000}})["id"]);
  ASSERT_TRUE(base->journaliserRelance(ids[0], "awa").ok());
  const auto avant = journal().size();
  auto r = base->journaliserRelance(ids[0], "awa");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::TropDeDemandes);
  EXPECT_EQ(statutHttp(r.err().code), 429);
  EXPECT_EQ(journal().size(), avant);
  // Un refus du magasin (commande inconnue) ne compte pas comme une relance.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(base->journaliserRelance("inconnue", "awa").err().code, CodeErreur::Introuvable);
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(base->journaliserRelance(ids[i], "awa").ok()) << i;
  r = base->journaliserRelance(ids[10], "awa");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.err().code, CodeErreur::TropDeDemandes);
  horloge.avancer(kIntervalleRelanceCommandeMs);
  EXPECT_TRUE(base->journaliserRelance(ids[10], "awa").ok());
  EXPECT_TRUE(base->journaliserRelance(ids[0], "awa").ok());
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

}  // namespace
}  // namespace korvan

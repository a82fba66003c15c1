// Bornes d'une fiche : la règle, puis chaque entrée du magasin qui la fait respecter sans
// rien écrire.
#include "core/store/taille_fiche.h"

#include <gtest/gtest.h>

#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;

constexpr const char* kT = "commandes_menuiserie";

// The record is level 1, so the outermost array is level 2. With 17 arrays the deepest one is
// level 18, and the refusal falls at level 17.
Json imbrique(std::size_t niveaux) {
  Json v = 1;
  for (std::size_t i = 0; i < niveaux; ++i) v = Json::array({v});
  return Json{{"id", "x"}, {"notes", v}};
}

TEST(TailleFiche, BornesDUneFiche) {
  // The id counts as a member too: with the 500 added here the record has 501.
  Json champs{{"id", "x"}};
  for (std::size_t i = 0; i < kChampsFicheMax; ++i) champs["c" + std::to_string(i)] = 0;
  // Each case aims at one bound and stays within those checked before it. The heavy record holds
  // four texts of 19000 characters, each allowed, but together they exceed the 65536 bytes.
  const struct {
    const char* nom;
    Json fiche;
    const char* debut;  // nullptr : acceptée
  } cas[] = {
      {"fiche ordinaire", Json{{"id", "x"}, {"client", "Ngoma"}, {"quantite", 2}}, nullptr},
      {"texte à la borne (caractères, pas octets)", Json{{"id", "x"}, {"notes", std::string(kLongueurChampMax, 'a')}},
       nullptr},
      {"texte accentué à la borne", Json{{"id", "x"}, {"notes", [] {
                                           // 20000 times "é" makes 40000 bytes: over the text
                                           // bound if bytes were counted, yet below the total
                                           // size, so acceptance proves that characters are
                                           // counted.
                                           std::string s;
                                           for (std::size_t i = 0; i < kLongueurChampMax; ++i) s += "é";
                                           return s;
                                         }()}},
       nullptr},
      {"texte d'un caractère de trop", Json{{"id", "x"}, {"notes", std::string(kLongueurChampMax + 1, 'a')}},
       "Champ « notes » trop long : 20001 caractères, au plus 20000."},
      {"texte long dans une liste", Json{{"id", "x"}, {"lignes", Json::array({std::string(kLongueurChampMax + 1, 'a')})}},
       "Champ « lignes » trop long"},
      {"trop de champs", champs, "Fiche refusée : 501 champs, au plus 500."},
      {"trop imbriquée", imbrique(kProfondeurFicheMax + 1), "Fiche refusée : valeurs imbriquées"},
      {"trop lourde", Json{{"id", "x"}, {"a", std::string(19000, 'a')}, {"b", std::string(19000, 'b')},
                           {"c", std::string(19000, 'c')}, {"d", std::string(19000, 'd')}},
       "Fiche trop volumineuse : "},
  };
  for (const auto& c : cas) {
    const auto refus = refusTailleFiche(c.fiche);
    if (c.debut == nullptr) {
      EXPECT_FALSE(refus) << c.nom << " : " << refus.value_or("");
    } else {
      ASSERT_TRUE(refus) << c.nom;
      // rfind from position 0 succeeds only at the start of the text, so a case may give just the
      // beginning of its message.
      EXPECT_EQ(refus->rfind(c.debut, 0), 0u) << c.nom << " : " << *refus;
    }
  }
}

TEST_F(BaseEssai, UneFicheTropLourdeNEntreParAucuneEcriture) {
  const Json lourde{{"id", "l"}, {"notes", std::string(3'900'000, 'x')}};
  // Taken before the first attempt, so that the last check can count what all the calls below
  // really changed.
  const auto numero = base->revision();
  auto seule = base->enregistrerFiche(kT, lourde, "p");
  ASSERT_FALSE(seule.ok());
  EXPECT_EQ(seule.message(), "Champ « notes » trop long : 3900000 caractères, au plus 20000.");

  // Un lot : la lourde est laissée de côté avec son message, les autres sont écrites.
  auto lot = base->enregistrerFiches(kT, Json::array({Json{{"id", "a"}}, lourde}), "p");
  // The batch as a whole succeeds. Its results follow the order of the records, and the refusal
  // appears at the index of the heavy one.
  ASSERT_TRUE(lot.ok());
  EXPECT_TRUE(lot.valeur()[0].ok());
  EXPECT_FALSE(lot.valeur()[1].ok());

  // Une modification ne fait pas grossir une fiche au-delà.
  auto modif = base->enregistrerFiche(kT, Json{{"id", "a"}, {"notes", std::string(kLongueurChampMax + 1, 'y')}}, "p");
  EXPECT_FALSE(modif.ok());

  // Restauration : tout ou rien.
  auto restauration = base->remplacerTablesModules(Json{{kT, Json::array({Json{{"id", "b"}}, lourde})}}, "p");
  // Record "b" is valid and comes first, so this also checks that a restoration does not replace
  // the table before the whole content has been accepted.
  ASSERT_FALSE(restauration.ok());
  EXPECT_EQ(restauration.message().rfind("Sauvegarde refusée, rien n'a été restauré : fiche « l »", 0), 0u)
      << restauration.message();

  // Paquet de synchronisation : la transaction entière est annulée.
  auto paquet = base->enTransaction("Import", [&](OperationsTransaction& ops) -> Resultat<void> {
    // "c" is accepted before the heavy record fails. Returning that error is what must take "c"
    // out again.
    if (auto r = ops.poserFicheTelleQuelle(kT, Json{{"id", "c"}}); !r) return r.err();
    return ops.poserFicheTelleQuelle(kT, lourde);
  });
  ASSERT_FALSE(paquet.ok());
  EXPECT_NE(paquet.message().find("trop long"), std::string::npos) << paquet.message();

  // "a" alone remains: neither "b" from the refused restoration nor "c" from the cancelled
  // transaction is present.
  const Json stockees = base->lireTout(kT).valeur();
  ASSERT_EQ(stockees.size(), 1u);
  EXPECT_EQ(stockees[0]["id"], "a");
  EXPECT_EQ(base->revision(), numero + 1);  // le seul lot valide
}

}  // namespace
}  // namespace korvan

// Aperçu de la liste de la caisse : ordre de chargement, tris stables par date et par montant,
// cartes (« Annulée » hors des sommes, exemples écartés tant qu'une fiche réelle reste), limite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::BaseEssai;
using essai::SqlBrut;

constexpr const char* kT = "caisse_menuiserie";

struct Apercu {
  std::vector<std::string> ids;
  Json entete;
};

Apercu lire(BaseDonnees& base, bool formation, const char* tri, bool decroissant, std::size_t limite) {
  auto r = base.apercuListeModule(kT, formation, tri, decroissant, limite);
  EXPECT_TRUE(r.ok()) << r.message();
  Apercu a;
  if (!r.ok()) return a;
  auto lu = lireJson(r.valeur());
  EXPECT_TRUE(lu.has_value());
  if (!lu) return a;
  for (const auto& f : (*lu)["fiches"]) a.ids.push_back(f["id"].get<std::string>());
  lu->erase("fiches");
  a.entete = *lu;
  return a;
}

class ApercuListe : public BaseEssai {
 protected:
  void poser(const std::vector<std::string>& fiches) {
    SqlBrut sql(fichier());
    for (const auto& f : fiches) {
      const auto id = lireJson(f).value()["id"].get<std::string>();
      sql.executer(std::string("INSERT INTO ") + kT + " VALUES ('" + id + "', '" + f + "')");
    }
  }
};

TEST_F(ApercuListe, OrdresCartesEtLimiteCommeLaListe) {
  // modifie_le décroissant donne l'ordre de chargement : e, d, c, b, a, f (f sans instant), puis
  // x de formation à part. Dates : d et b égales (l'ordre de chargement les départage, dans les
  // deux sens) ; c n'a pas la forme JJ/MM/AAAA et se compare telle quelle (« 2026-02-01 », la plus
  // grande) ; f n'en a pas (texte vide).
  poser({
      R"({"id":"a","modifie_le":"2026-01-01T00:00:00.000Z","date_operation":"31/12/2025","montant_entree":"1500","statut":"Validé"})",
      R"({"id":"b","modifie_le":"2026-01-02T00:00:00.000Z","date_operation":"01/01/2026","montant_entree":0.1,"statut":"Annulée"})",
      R"({"id":"c","modifie_le":"2026-01-03T00:00:00.000Z","date_operation":"2026-02-01","montant_entree":"abc","statut":"Validé","est_exemple":true})",
      R"({"id":"d","modifie_le":"2026-01-04T00:00:00.000Z","date_operation":"01/01/2026","montant_entree":0.2,"statut":"En attente"})",
      R"({"id":"e","modifie_le":"2026-01-05T00:00:00.000Z","date_operation":"15/06/2024","montant_entree":" 2e3 ","est_exemple":1})",
      R"({"id":"f","montant_entree":null,"statut":"Validé"})",
      R"({"id":"x","modifie_le":"2026-01-09T00:00:00.000Z","est_formation":true,"montant_entree":7})",
  });
  struct Cas {
    const char* tri;
    bool decroissant;
    std::vector<std::string> ids;
  };
  const std::vector<Cas> cas = {
      {"", true, {"e", "d", "c", "b", "a", "f"}},
      {"date_operation", true, {"c", "d", "b", "a", "e", "f"}},
      {"date_operation", false, {"f", "e", "a", "d", "b", "c"}},
      // Nombres : « abc » et null valent 0, « 1500 » et « 2e3 » leur valeur.
      {"montant_entree", false, {"c", "f", "b", "d", "a", "e"}},
      {"montant_entree", true, {"e", "a", "d", "b", "c", "f"}},
  };
  for (const auto& c : cas) EXPECT_EQ(lire(*base, false, c.tri, c.decroissant, 10).ids, c.ids) << c.tri << " " << c.decroissant;

  // Cartes sur les fiches réelles a, b, d, f : somme sans b (« Annulée ») = 1500 + 0.2 + 0 ;
  // « Validé » : a et f ; compte : 4.
  const Apercu a = lire(*base, false, "date_operation", true, 2);
  EXPECT_EQ(a.ids, (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(a.entete, (Json{{"total", 6}, {"exemples", false}, {"indicateurs", Json::array({1500.2, 2, 4})}}));
  // Formation : x seule.
  const Apercu f = lire(*base, true, "", true, 10);
  EXPECT_EQ(f.ids, (std::vector<std::string>{"x"}));
  EXPECT_EQ(f.entete, (Json{{"total", 1}, {"exemples", false}, {"indicateurs", Json::array({7, 0, 1})}}));
}

TEST_F(ApercuListe, ExemplesSeulsEtTablesVidesEtTrisRefuses) {
  poser({
      R"({"id":"e1","modifie_le":"2026-01-05T00:00:00.000Z","montant_entree":100,"est_exemple":true,"statut":"Validé"})",
      R"({"id":"e2","modifie_le":"2026-01-04T00:00:00.000Z","montant_entree":50,"est_exemple":1})",
  });
  // Aucune fiche réelle : les cartes portent sur les exemples.
  EXPECT_EQ(lire(*base, false, "", true, 10).entete,
            (Json{{"total", 2}, {"exemples", true}, {"indicateurs", Json::array({150, 1, 2})}}));
  EXPECT_EQ(lire(*base, true, "", true, 10).entete,
            (Json{{"total", 0}, {"exemples", false}, {"indicateurs", Json::array({0, 0, 0})}}));
  // Un tri par collation (texte) ou par une clé inconnue ne se fait pas ici ; une autre table non plus.
  for (const char* tri : {"libelle_operation", "statut", "inconnu", "x') OR 1=1 --"})
    EXPECT_EQ(base->apercuListeModule(kT, false, tri, true, 10).err().code, CodeErreur::Invalide) << tri;
  EXPECT_EQ(base->apercuListeModule("comptes", false, "", true, 10).err().code, CodeErreur::Invalide);
}

}  // namespace
}  // namespace korvan

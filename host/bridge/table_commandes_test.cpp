// Table du pont : les deux formes d'exécution (objets ou texte JSON) se répondent l'une
// l'autre, et une exception ne sort jamais d'un appel.
#include "host/bridge/table_commandes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korvan {
namespace {

TableCommandes tableEssai() {
  TableCommandes t;
  t.enregistrer({"objet", {{"n", TypeArgument::Entier, true}}, [](const Json& a) -> Resultat<Json> {
                   return Json{{"double", a.at("n").get<int>() * 2}, {"é", "à"}};
                 }});
  t.enregistrer({"texte", {{"n", TypeArgument::Entier, true}}, {}, [](const Json& a) -> Resultat<std::string> {
                   if (a.at("n").get<int>() < 0) return erreur(CodeErreur::Invalide, "Négatif.");
                   if (a.at("n").get<int>() == 0) throw std::runtime_error("zéro");
                   if (a.at("n").get<int>() == 1) return std::string("[1,");
                   return std::string(R"([{"b":1,"a":2}])");
                 }});
  return t;
}

TEST(TableCommandes, ObjetEtTexteSeRepondent) {
  const TableCommandes t = tableEssai();
  EXPECT_EQ(t.appelerEnTexte("objet", Json{{"n", 4}}).valeur(), R"({"double":8,"é":"à"})");
  EXPECT_EQ(t.appelerEnTexte("texte", Json{{"n", 2}}).valeur(), R"([{"b":1,"a":2}])");
  EXPECT_EQ(ecrireJson(t.appeler("texte", Json{{"n", 2}}).valeur()), R"([{"b":1,"a":2}])");
}

TEST(TableCommandes, RefusEtPannesDesDeuxFormes) {
  const TableCommandes t = tableEssai();
  const struct {
    const char* nom;
    Json args;
    const char* message;
  } cas[] = {
      {"texte", Json::object(), "Argument manquant : n"},
      {"texte", nullptr, "Argument manquant : n"},
      {"texte", Json::array(), "Arguments invalides : objet attendu"},
      {"texte", Json{{"n", "2"}}, "Argument invalide : n"},
      {"texte", Json{{"n", -1}}, "Négatif."},
      {"texte", Json{{"n", 0}}, "Erreur interne : zéro"},
      {"absente", Json::object(), "Commande inconnue : absente"},
  };
  for (const auto& c : cas) {
    auto enTexte = t.appelerEnTexte(c.nom, c.args);
    auto enObjet = t.appeler(c.nom, c.args);
    ASSERT_FALSE(enTexte.ok()) << c.message;
    ASSERT_FALSE(enObjet.ok()) << c.message;
    EXPECT_EQ(enTexte.message(), c.message);
    EXPECT_EQ(enObjet.message(), c.message);
  }
  // Un texte illisible ne devient jamais un résultat.
  auto illisible = t.appeler("texte", Json{{"n", 1}});
  ASSERT_FALSE(illisible.ok());
  EXPECT_EQ(illisible.err().code, CodeErreur::Interne);
}

}  // namespace
}  // namespace korvan

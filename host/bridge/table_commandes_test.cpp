// Table du pont : les deux formes d'exécution (objets ou texte JSON) se répondent l'une
// l'autre, et une exception ne sort jamais d'un appel.
#include "host/bridge/table_commandes.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace korvan {
namespace {

// Three commands cover the paths of the table: one with an object body, one with a text body, and
// one whose body throws in four different ways. Each test builds its own table, so registrations
// do not leak between tests.
TableCommandes tableEssai() {
  TableCommandes t;
  t.enregistrer({"objet", {{"n", TypeArgument::Entier, true}}, [](const Json& a) -> Resultat<Json> {
                   return Json{{"double", a.at("n").get<int>() * 2}, {"é", "à"}};
                 }});
  t.enregistrer({"texte", {{"n", TypeArgument::Entier, true}}, {}, [](const Json& a) -> Resultat<std::string> {
                   // The value of n picks the outcome: negative returns an error, 0 throws, 1
                   // gives truncated JSON, and anything else gives a valid list.
                   if (a.at("n").get<int>() < 0) return erreur(CodeErreur::Invalide, "Négatif.");
                   if (a.at("n").get<int>() == 0) throw std::runtime_error("zéro");
                   if (a.at("n").get<int>() == 1) return std::string("[1,");
                   return std::string(R"([{"b":1,"a":2}])");
                 }});
  // Corps fautifs : lecture JSON d'un mauvais type ou d'un membre absent, mémoire épuisée.
  t.enregistrer({"corps_fautif", {{"cas", TypeArgument::Texte, true}}, [](const Json& a) -> Resultat<Json> {
                   const std::string cas = a.at("cas").get<std::string>();
                   // Reading a string as int, like asking for an absent member on the next line,
                   // raises an exception derived from Json::exception, so both cases expect the
                   // same message.
                   if (cas == "type") return Json(a.at("cas").get<int>());
                   if (cas == "absent") return Json(a.at("absent").get<std::string>());
                   if (cas == "memoire") throw std::bad_alloc();
                   // An int does not derive from std::exception, so only the catch-all handler can
                   // take it.
                   throw 42;
                 }});
  return t;
}

TEST(TableCommandes, ObjetEtTexteSeRepondent) {
  const TableCommandes t = tableEssai();
  EXPECT_EQ(t.appelerEnTexte("objet", Json{{"n", 4}}).valeur(), R"({"double":8,"é":"à"})");
  EXPECT_EQ(t.appelerEnTexte("texte", Json{{"n", 2}}).valeur(), R"([{"b":1,"a":2}])");
  // The text is parsed, then serialised again. "b" must still come before "a", so this also checks
  // that member order survives the round trip.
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
      {"texte", Json{{"n", 0}}, "Erreur interne pendant la commande « texte »."},
      {"corps_fautif", Json{{"cas", "type"}}, "Erreur interne : données inattendues dans la commande « corps_fautif »."},
      {"corps_fautif", Json{{"cas", "absent"}},
       "Erreur interne : données inattendues dans la commande « corps_fautif »."},
      {"corps_fautif", Json{{"cas", "memoire"}}, "Mémoire insuffisante : la commande « corps_fautif » n'a pas abouti."},
      {"corps_fautif", Json{{"cas", "autre"}}, "Erreur interne pendant la commande « corps_fautif »."},
      {"absente", Json::object(), "Commande inconnue : absente"},
  };
  // Each case runs through both entry points and must give the same message, whichever form of
  // body the command has.
  for (const auto& c : cas) {
    auto enTexte = t.appelerEnTexte(c.nom, c.args);
    auto enObjet = t.appeler(c.nom, c.args);
    // ASSERT rather than EXPECT: the messages below are read only once both calls are known to
    // have failed.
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

// Un nom n'est enregistré qu'une fois : le second enregistrement est refusé et la première
// commande reste celle qui répond.
TEST(TableCommandes, UnSecondEnregistrementDuMemeNomEstRefuse) {
  TableCommandes t = tableEssai();
  try {
    t.enregistrer({"objet", {}, [](const Json&) -> Resultat<Json> { return Json("remplaçante"); }});
    // Reached only when no exception was thrown; without it, an accepted duplicate would leave the
    // try block unnoticed.
    ADD_FAILURE() << "second enregistrement accepté";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Commande déjà enregistrée : objet");
  }
  // Had the second command taken over, this call would return "remplaçante" instead of the doubled
  // 4.
  EXPECT_EQ(t.appelerEnTexte("objet", Json{{"n", 4}}).valeur(), R"({"double":8,"é":"à"})");
  // The three names come from tableEssai(); the refused attempt adds none.
  EXPECT_EQ(t.noms().size(), 3u);
}

}  // namespace
}  // namespace korvan

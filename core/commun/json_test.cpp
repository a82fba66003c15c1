#include <gtest/gtest.h>

#include <string>

#include "core/commun/erreur_systeme.h"
#include "core/commun/json.h"

namespace korvan {
namespace {

std::string imbrique(std::size_t n, char ouvrant = '[', char fermant = ']') {
  return std::string(n, ouvrant) + std::string(n, fermant);
}

std::string repete(const std::string& motif, std::size_t n) {
  std::string t;
  for (std::size_t i = 0; i < n; ++i) t += motif;
  return t;
}

std::string objetDeMembres(std::size_t n) {
  std::string t = "{";
  for (std::size_t i = 0; i < n; ++i) t += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  return t + "}";
}

TEST(LectureJson, DocumentsValidesGardentOrdreEtValeurs) {
  const struct {
    const char* texte;
    const char* ecrit;
  } cas[] = {
      {R"({"z":1,"a":2,"m":3})", R"({"z":1,"a":2,"m":3})"},
      {R"([1,-2,3.5,"é",true,false,null,{},[]])", R"([1,-2,3.5,"é",true,false,null,{},[]])"},
      {R"({"a":{"b":[{"c":"d"}]},"e":18446744073709551615})", R"({"a":{"b":[{"c":"d"}]},"e":18446744073709551615})"},
      {R"( "seul" )", R"("seul")"},
      // Doublon : la première place, la dernière valeur.
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
  };
  for (const auto& c : cas) {
    const auto v = analyserJson(c.texte);
    ASSERT_TRUE(v.ok()) << c.texte << " : " << v.message();
    EXPECT_EQ(ecrireJson(*v), c.ecrit);
  }
}

TEST(LectureJson, DoublonsRetrouvesAuDelaDuSeuilDIndex) {
  std::string t = objetDeMembres(40);
  t.pop_back();
  t += R"(,"m3":"dernier","m39":"aussi"})";
  const auto v = analyserJson(t);
  ASSERT_TRUE(v.ok()) << v.message();
  EXPECT_EQ(v->size(), 40u);
  EXPECT_EQ((*v)["m3"], "dernier");
  EXPECT_EQ(v->begin().key(), "m0");
  auto it = v->begin();
  std::advance(it, 3);
  EXPECT_EQ(it.key(), "m3");
}

TEST(LectureJson, LimitesRefuseesAvecMessageFrancais) {
  const LimitesJson petites{1000, 8, 5};
  const struct {
    std::string texte;
    const char* message;
  } cas[] = {
      {imbrique(9), "Texte JSON trop imbriqué (plus de 8 niveaux)."},
      {"{\"a\":" + imbrique(8) + "}", "Texte JSON trop imbriqué (plus de 8 niveaux)."},
      {objetDeMembres(6), "Objet JSON trop grand (plus de 5 membres)."},
      {"\"" + std::string(1000, 'x') + "\"", "Texte JSON trop volumineux (plus de 1000 octets)."},
      {"{pas du json", "Texte JSON invalide (caractère 2)."},
      {"", "Texte JSON invalide (caractère 1)."},
      {"[1,2", "Texte JSON invalide (caractère 5)."},
      {"\"a\xff\"", "Texte JSON invalide (caractère 3)."},
      {"[1] [2]", "Texte JSON invalide (caractère 5)."},
  };
  for (const auto& c : cas) {
    const auto v = analyserJson(c.texte, petites);
    ASSERT_FALSE(v.ok()) << c.texte.substr(0, 40);
    EXPECT_EQ(v.err().code, CodeErreur::Invalide);
    EXPECT_EQ(v.message(), c.message) << c.texte.substr(0, 40);
    EXPECT_FALSE(lireJson(c.texte, petites).has_value());
  }
  // Juste aux limites : accepté.
  EXPECT_TRUE(analyserJson(imbrique(8), petites).ok());
  EXPECT_TRUE(analyserJson(objetDeMembres(5), petites).ok());
}

// Ce qui faisait tomber le processus : une imbrication profonde reçue du réseau, puis copiée.
TEST(LectureJson, ImbricationProfondeRefuseeSansDebordementDePile) {
  for (const std::string& t : {imbrique(200000), std::string(200000, '['), repete("{\"a\":", 100000)}) {
    const auto v = analyserJson(t, kLimitesRequete);
    ASSERT_FALSE(v.ok());
    EXPECT_NE(v.message().find("trop imbriqué"), std::string::npos) << v.message();
  }
  const auto a64 = analyserJson(imbrique(64), kLimitesRequete);
  ASSERT_TRUE(a64.ok());
  const Json copie = *a64;  // copie et écriture bornées par la profondeur
  EXPECT_EQ(ecrireJson(copie), imbrique(64));
}

TEST(LectureJson, ObjetAuPlafondDeMembres) {
  const auto v = analyserJson(objetDeMembres(10000), kLimitesRequete);
  ASSERT_TRUE(v.ok()) << v.message();
  EXPECT_EQ(v->size(), 10000u);
  EXPECT_EQ((*v)["m9999"], 9999);
  EXPECT_FALSE(analyserJson(objetDeMembres(10001), kLimitesRequete).ok());
}

TEST(ErreurSysteme, DescriptionsFrancaises) {
  EXPECT_EQ(descriptionErreurSysteme(ENOSPC), "disque plein");
  EXPECT_EQ(descriptionErreurSysteme(EACCES), "accès refusé");
  EXPECT_EQ(descriptionErreurSysteme(99999), "erreur système n° 99999");
}

}  // namespace
}  // namespace korvan

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Lecture sélective : le tri voit le chemin et le genre de chaque valeur ; ce qu'il écarte
// n'est pas construit mais reste vérifié (syntaxe, profondeur) ; le plafond de valeurs ne
// compte que ce qui est gardé.
TEST(LectureJson, SelectiveEcarteSansConstruire) {
  std::vector<std::string> vus;
  const TriJson tri = [&](std::span<const std::string* const> c, char genre) {
    std::string chemin;
    for (const std::string* cle : c) chemin += cle ? "/" + *cle : std::string("/[]");
    vus.push_back(chemin + ":" + genre);
    if (c.size() == 1) return *c[0] != "jeter";
    if (c.size() == 2 && c[1] == nullptr) return genre == '{';
    return true;
  };
  const LimitesJson limites{1024 * 1024, 8, 100, 12};
  auto r = analyserJsonSelectif(R"({"a":[1,{"x":2},[3],"t"],"jeter":[[[]],{"y":[]}],"b":true})", limites, tri);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->dump(), R"({"a":[{"x":2}],"b":true})");
  EXPECT_EQ(vus, (std::vector<std::string>{":{", "/a:[", "/a/[]:v", "/a/[]:{", "/a/[]/x:v", "/a/[]:[", "/a/[]:v",
                                            "/jeter:[", "/b:v"}));
  // Écarté mais toujours lu : une faute de syntaxe ou un excès de profondeur y refusent le texte.
  EXPECT_FALSE(analyserJsonSelectif(R"({"jeter":[[1,]]})", limites, tri).ok());
  EXPECT_FALSE(analyserJsonSelectif(R"({"jeter":)" + imbrique(8) + "}", limites, tri).ok());
  // Douze valeurs gardées au plus ; des milliers écartées ne comptent pas.
  EXPECT_TRUE(analyserJsonSelectif(R"({"jeter":[)" + repete("[],", 5000) + "[]]}", limites, tri).ok());
  auto trop = analyserJsonSelectif(R"({"a":[)" + repete("{},", 12) + "{}]}", limites, tri);
  ASSERT_FALSE(trop.ok());
  EXPECT_EQ(trop.message(), "Texte JSON trop volumineux (plus de 12 valeurs).");
}

// Le lecteur de la lecture sélective (le sien, sans tampon de structure) rend exactement ce que
// rend la lecture ordinaire, valeur pour valeur, et refuse les mêmes textes.
TEST(LectureJson, SelectiveToutGarderEgaleLaLectureOrdinaire) {
  const TriJson tout = [](std::span<const std::string* const>, char) { return true; };
  const char* textes[] = {
      R"({"a":[1,-2,3.5,-0,0.0,1e2,1E-2,-1.5e+3,true,false,null,"t\u00e9\ud83d\ude00\n\"/\\",{}],"b":{"c":[[],[{}]]}})",
      "18446744073709551615", "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
      "1e-400", " [ 1 , 2 ] ", "\"é\"", "[[[[]]]]", R"({"x":1,"x":2})",
      // Refusés par les deux.
      "[1,]", "{\"a\":1,}", "[01]", "[1.]", "[.5]", "[+1]", "\"\\x\"", "\"\x01\"", "\"\xC3\"", "\"\\ud800\"",
      "[1] 2", "", "{\"a\" 1}", "{1:2}", "tru", "nul", "[", "]", "{\"a\":[}", "1e400",
  };
  for (const char* t : textes) {
    SCOPED_TRACE(t);
    auto ordinaire = analyserJson(t);
    auto selective = analyserJsonSelectif(t, LimitesJson{}, tout);
    ASSERT_EQ(ordinaire.ok(), selective.ok()) << (ordinaire.ok() ? selective.message() : ordinaire.message());
    if (ordinaire.ok()) {
      EXPECT_EQ(ordinaire->dump(), selective->dump());
    }
  }
}

}  // namespace
}  // namespace korvan

#include "core/commun/texte.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {
namespace {

struct Cas {
  std::string_view entree;
  std::string_view attendu;
};

// Table partagée avec la suite de l'interface : la règle des identifiants du cœur doit donner,
// ligne pour ligne, ce que donne trim().toLowerCase() dans le navigateur.
std::string cheminVecteurs() {
  if (const char* source = std::getenv("KORVAN_SOURCE"); source != nullptr && *source != '\0')
    return std::string(source) + "/core/commun/vecteurs/identifiants.json";
  return KORVAN_VECTEURS_IDENTIFIANTS;
}

TEST(Identifiant, VecteursPartagesAvecLInterface) {
  const std::string chemin = cheminVecteurs();
  std::ifstream f(chemin);
  ASSERT_TRUE(f) << "table introuvable : " << chemin;
  std::stringstream contenu;
  contenu << f.rdbuf();
  const auto table = lireJson(contenu.str());
  ASSERT_TRUE(table && table->is_array() && !table->empty()) << "table illisible : " << chemin;
  for (const Json& ligne : *table) {
    const std::string entree = ligne.at("entree").get<std::string>();
    EXPECT_EQ(normaliserIdentifiant(entree), ligne.at("attendu").get<std::string>()) << ligne.at("cas").get<std::string>();
  }
}

TEST(Texte, RognageALaManiereDeTrim) {
  const Cas cas[] = {
      {"", ""},
      {"   ", ""},
      {"  Proprietaire  ", "Proprietaire"},
      {"\t\r\n a b \n", "a b"},
      {"  a b \t", "a b"},
      {" \r\n ", ""},
      {"\xC2\xA0x\xE3\x80\x80", "x"},  // U+00A0 et U+3000
      {"\u00a0jean\u00a0", "jean"},
      {"\u3000\ufeffx\u2003", "x"},
      {"é ", "é"},
      {"a\u00a0b", "a\u00a0b"},      // l'intérieur n'est pas touché
      {" \xff ", "\xff"},             // octet invalide gardé
      {"\xE2\x80 ", "\xE2\x80"},      // début d'une espace U+2000 coupée : pas une espace
      {" \x80\x80", "\x80\x80"},      // octets de suite orphelins en fin
      {"\u0085a\u0085", "\u0085a\u0085"},  // U+0085 n'est pas retiré par le navigateur
      {"\u200ba", "\u200ba"},              // ni U+200B
  };
  for (const auto& c : cas) EXPECT_EQ(rogner(c.entree), c.attendu) << testing::PrintToString(c.entree);
}

TEST(Texte, Minuscules) {
  const Cas cas[] = {
      {"PROPRIETAIRE", "proprietaire"},
      {"Jean-Pierre_01", "jean-pierre_01"},
      {"ÉLÈVE ÇA ÀÔ", "élève ça àô"},
      {"ÆØÞ×ß", "æøþ×ß"},
      {"ŒŸŁŃŽ", "œÿłńž"},
      {"ΑΒΓ", "αβγ"},
      {"ДМИТРИЙ Ё", "дмитрий ё"},
      {"日本", "日本"},
      {"a\xff" "B", "a\xff" "b"},                 // octet invalide recopié
      {"\xE2\x82" "A", "\xE2\x82" "a"},           // sous-partie invalide recopiée telle quelle
      {"Α\xff" "Σ", "α\xff" "σ"},                 // l'invalide coupe le contexte avant Σ…
      {"ΑΣ\xff", "ας\xff"},                       // … et après
      {"ΑΣ\xCC\x81" "Β", "ασ\xCC\x81" "β"},       // accent combinant sauté jusqu'à la lettre
      {"\xF0\x90\x90\x80Σ", "\xF0\x90\x90\xA8ς"},  // lettre casée hors du plan de base avant Σ
  };
  for (const auto& c : cas) EXPECT_EQ(minuscules(c.entree), c.attendu) << testing::PrintToString(c.entree);
}

TEST(Texte, MinusculesAsciiSeulement) {
  EXPECT_EQ(minusculesAscii("Content-Type"), "content-type");
  EXPECT_EQ(minusculesAscii("ÉCOLE.PNG"), "École.png");
  EXPECT_EQ(minusculesAscii("@[`{"), "@[`{");  // voisins de A–Z et a–z
}

}  // namespace
}  // namespace korvan

/*
 * Checks the JSON backup file at three levels: the exact text written, what the reader accepts or
 * refuses, and encryption followed by decryption. Most cases start from one fixed file built by
 * petitFichier, written out with ecrireFichierSauvegarde, altered at a single place and handed to
 * lireFichierSauvegarde, so a refusal can be blamed on that one change. That fixed file has
 * invented data bytes and is never decrypted; only the last two tests call the encryption
 * functions, with 1 or 10 iterations where they must succeed, to keep the derivation cheap. No
 * state is shared between tests.
 */
#include "core/sync/fichier_sauvegarde.h"

#include <gtest/gtest.h>

#include <string>

#include "core/commun/json.h"

namespace korvan {
namespace {

// Fixed values rather than random ones, so that the expected text can be rebuilt byte for byte and
// each run sees the same file.
FichierSauvegarde petitFichier() {
  FichierSauvegarde f;
  f.iterations = 600000;
  // Steps of 17 over 16 bytes run from 0 to 15 * 17 = 255, so the salt holds both ends of the byte
  // range and numbers of one, two and three digits.
  for (std::size_t i = 0; i < f.sel.size(); ++i) f.sel[i] = static_cast<std::uint8_t>(i * 17);
  for (std::size_t i = 0; i < f.iv.size(); ++i) f.iv[i] = static_cast<std::uint8_t>(250 - i);
  // 17 bytes, from 0 to 16 * 15 = 240: one more than the 16 that the reader requires, so the file
  // is accepted as it stands.
  for (unsigned i = 0; i < 17; ++i) f.donnees.push_back(static_cast<std::uint8_t>(i * 15));
  return f;
}

// Body of one array as the writer must lay it out: four spaces, the number, then a comma except
// after the last element. The bytes 0 and 17 give "    0,\n    17\n"; the caller adds the
// brackets.
std::string lignes(std::span<const std::uint8_t> octets) {
  std::string s;
  for (std::size_t i = 0; i < octets.size(); ++i)
    s += "    " + std::to_string(octets[i]) + (i + 1 < octets.size() ? ",\n" : "\n");
  return s;
}

// Mise en page de JSON.stringify(valeur, null, 2) : membres dans l'ordre, un octet par ligne,
// pas de fin de ligne finale.
TEST(FichierSauvegarde, TexteExact) {
  const auto f = petitFichier();
  // Spelled out by hand instead of going through the JSON library, so a change in member order,
  // spacing or algorithm names shows up here even if writer and reader still agree with each
  // other.
  const std::string attendu = "{\n  \"version\": 1,\n  \"algorithme\": \"AES-256-GCM\",\n  \"kdf\": \"PBKDF2-SHA-256\",\n"
                              "  \"iterations\": 600000,\n  \"sel\": [\n" +
                              lignes(f.sel) + "  ],\n  \"iv\": [\n" + lignes(f.iv) + "  ],\n  \"donnees\": [\n" +
                              lignes(f.donnees) + "  ]\n}";
  const std::string texte = ecrireFichierSauvegarde(f);
  EXPECT_EQ(texte, attendu);
  // Même texte que l'écriture indentée de deux espaces de la bibliothèque JSON.
  EXPECT_EQ(texte, Json::parse(texte).dump(2));
}

TEST(FichierSauvegarde, LectureDeLEcriture) {
  const auto f = petitFichier();
  // The text is a temporary that lives until the end of this statement; the result can be used
  // afterwards because FichierSauvegarde holds its own arrays and vector.
  auto lu = lireFichierSauvegarde(ecrireFichierSauvegarde(f));
  ASSERT_TRUE(lu.ok()) << lu.message();
  EXPECT_EQ(lu->iterations, f.iterations);
  EXPECT_EQ(lu->sel, f.sel);
  EXPECT_EQ(lu->iv, f.iv);
  EXPECT_EQ(lu->donnees, f.donnees);
}

// Texte du petit fichier où le membre `nom` prend la valeur JSON `valeur` (absent si vide).
std::string avecMembre(const std::string& nom, const std::string& valeur) {
  // Goes through a JSON tree, so the altered text stays well-formed and only the content of one
  // member is at stake. `valeur` must itself be valid JSON: a text value needs its own quotes, as
  // in "\"600000\"".
  Json j = Json::parse(ecrireFichierSauvegarde(petitFichier()));
  if (valeur.empty())
    j.erase(nom);
  else
    j[nom] = Json::parse(valeur);
  return j.dump(2);
}

TEST(FichierSauvegarde, Iterations) {
  // Absent, 0 and -0 fall back to the default of 600000, while 1 and 10000000 are the two accepted
  // bounds. The forms 600000.0 and 6e5 check that a number is judged by its value and not by its
  // spelling.
  const struct {
    std::string valeur;  // vide : membre absent
    unsigned attendu;
  } cas[] = {
      {"", 600000}, {"0", 600000}, {"1", 1}, {"1000", 1000}, {"10000000", 10000000}, {"600000.0", 600000},
      {"6e5", 600000}, {"-0", 600000},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.valeur);
    // Le texte brut, pour garder la forme du nombre (6e5, 600000.0).
    std::string texte = ecrireFichierSauvegarde(petitFichier());
    // The whole line with its comma and line end: replacing it with nothing removes the member and
    // leaves valid JSON. The assertion below stops the test if the writer's layout changes, since
    // replace needs a valid position.
    const std::string ligne = "  \"iterations\": 600000,\n";
    const auto pos = texte.find(ligne);
    ASSERT_NE(pos, std::string::npos);
    texte.replace(pos, ligne.size(), c.valeur.empty() ? "" : "  \"iterations\": " + c.valeur + ",\n");
    auto lu = lireFichierSauvegarde(texte);
    ASSERT_TRUE(lu.ok()) << lu.message();
    EXPECT_EQ(lu->iterations, c.attendu);
  }
}

// Chaque faute d'un fichier venu de l'extérieur : refus, avec le seul message.
TEST(FichierSauvegarde, FichiersMalformes) {
  // The untouched text is accepted by the other tests, so the cases built from it fail only
  // through what is cut or added: without its last character the object is never closed, and with
  // "{}" appended a second value follows the first.
  const std::string bon = ecrireFichierSauvegarde(petitFichier());
  const std::vector<std::uint8_t> seize(16, 7);
  const struct {
    const char* nom;
    std::string texte;
  } cas[] = {
      {"iterations négatif", avecMembre("iterations", "-1")},
      {"iterations fractionnaire", avecMembre("iterations", "1.5")},
      {"iterations au-delà de 10 000 000", avecMembre("iterations", "10000001")},
      {"iterations énorme", avecMembre("iterations", "18446744073709551615")},
      {"iterations 1e300", avecMembre("iterations", "1e300")},
      {"iterations texte", avecMembre("iterations", "\"600000\"")},
      {"iterations null", avecMembre("iterations", "null")},
      {"iterations booléen", avecMembre("iterations", "true")},
      {"iterations liste", avecMembre("iterations", "[600000]")},
      {"iterations objet", avecMembre("iterations", "{}")},
      {"sel absent", avecMembre("sel", "")},
      {"sel de 15 octets", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]")},
      {"sel de 17 octets", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]")},
      {"sel avec 256", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,256]")},
      {"sel avec -1", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,-1]")},
      {"sel avec 1.5", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,1.5]")},
      {"sel avec texte", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,\"16\"]")},
      {"sel avec null", avecMembre("sel", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,null]")},
      {"sel imbriqué", avecMembre("sel", "[[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]]")},
      {"sel objet", avecMembre("sel", "{\"0\":1}")},
      {"sel texte", avecMembre("sel", "\"AAECAwQFBgcICQoLDA0ODw==\"")},
      {"iv absent", avecMembre("iv", "")},
      {"iv de 11 octets", avecMembre("iv", "[1,2,3,4,5,6,7,8,9,10,11]")},
      {"iv de 13 octets", avecMembre("iv", "[1,2,3,4,5,6,7,8,9,10,11,12,13]")},
      {"iv avec 300", avecMembre("iv", "[1,2,3,4,5,6,7,8,9,10,11,300]")},
      {"donnees absentes", avecMembre("donnees", "")},
      {"donnees de 15 octets", avecMembre("donnees", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]")},
      {"donnees vides", avecMembre("donnees", "[]")},
      {"donnees avec 256", avecMembre("donnees", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,256]")},
      {"donnees avec un objet", avecMembre("donnees", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,{}]")},
      {"racine liste", "[" + bon + "]"},
      {"racine texte", "\"fichier\""},
      {"vide", ""},
      {"pas du JSON", "ceci n'est pas une sauvegarde"},
      {"tronqué", bon.substr(0, bon.size() / 2)},
      {"tronqué d'un caractère", bon.substr(0, bon.size() - 1)},
      {"suivi d'un autre texte", bon + "{}"},
  };
  // The trace names the case in a failure report. An ASSERT that fails leaves the whole test, so
  // the cases after it are not run.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    auto lu = lireFichierSauvegarde(c.texte);
    ASSERT_FALSE(lu.ok());
    EXPECT_EQ(lu.err().code, CodeErreur::Invalide);
    EXPECT_EQ(lu.message(), message::kSauvegardeInvalide);
  }
}

TEST(FichierSauvegarde, AutresMembresNonExamines) {
  // Members that are not examined may have any type or be missing. The `sel` and `iterations`
  // nested inside `inconnu` must not be taken for those of the root: if they were, the text or the
  // -5 would refuse the file. The compact dump also shows that the reader does not depend on the
  // indentation.
  Json j = Json::parse(ecrireFichierSauvegarde(petitFichier()));
  j["version"] = "pas un nombre";
  j["algorithme"] = Json::array({1, Json::object({{"a", Json::array()}})});
  j.erase("kdf");
  j["inconnu"] = Json::object({{"sel", "pas celui-ci"}, {"iterations", -5}});
  auto lu = lireFichierSauvegarde(j.dump());
  ASSERT_TRUE(lu.ok()) << lu.message();
  EXPECT_EQ(lu->sel, petitFichier().sel);
  EXPECT_EQ(lu->iterations, 600000u);
}

TEST(FichierSauvegarde, TropGrandRefuseAvantLecture) {
  // Un texte qui serait un fichier valide sans sa taille : seul le plafond le refuse.
  std::string texte = ecrireFichierSauvegarde(petitFichier());
  // Spaces after the closing brace are still valid JSON, so the text is wrong only by its length,
  // one byte over the 256 MiB limit. The test needs that much memory.
  texte.resize(kTailleFichierSauvegardeMax + 1, ' ');
  auto lu = lireFichierSauvegarde(texte);
  ASSERT_FALSE(lu.ok());
  EXPECT_EQ(lu.message(), message::kSauvegardeInvalide);
}

TEST(FichierSauvegarde, PhraseEtIterationsDuChiffrement) {
  // Each phrase has at most 5 UTF-16 units. "ééééé" is 10 bytes but 5 units, and the emoji counts
  // for 2, so "a", emoji, "bc" makes 1 + 2 + 2 = 5; a count in bytes would accept both.
  for (const char* courte : {"", "abcde", "ééééé", "a\xF0\x9F\x99\x82" "bc"}) {
    auto f = chiffrerSauvegarde("{}", courte, 1);
    ASSERT_FALSE(f.ok()) << courte;
    EXPECT_EQ(f.message(), message::kPhraseSauvegardeCourte);
  }
  // Comptée en caractères comme dans le navigateur, jamais en octets.
  for (const char* assez : {"abcdef", "éééééé", "\xF0\x9F\x99\x82\xF0\x9F\x99\x82\xF0\x9F\x99\x82", "      "})
    EXPECT_TRUE(chiffrerSauvegarde("{}", assez, 1).ok()) << assez;
  // 0 and 10000001 lie just outside the accepted range. The phrase has exactly 6 characters, so
  // its length is not what causes the refusal.
  EXPECT_FALSE(chiffrerSauvegarde("{}", "abcdef", 0).ok());
  EXPECT_FALSE(chiffrerSauvegarde("{}", "abcdef", kIterationsSauvegardeMax + 1).ok());
}

TEST(FichierSauvegarde, DechiffrementEtPhraseTelleQuelle) {
  auto f = chiffrerSauvegarde(R"({"a":1})", " phrase é ", 10);
  ASSERT_TRUE(f.ok()) << f.message();
  // GCM does not pad: 7 bytes of text give 7 bytes of ciphertext, followed by the 16-byte tag.
  EXPECT_EQ(f->donnees.size(), 7u + 16u);
  auto d = dechiffrerSauvegarde(f.valeur(), " phrase é ");
  ASSERT_TRUE(d.ok()) << d.message();
  EXPECT_EQ(d.valeur(), R"({"a":1})");
  // Ni rognée ni normalisée : é décomposé (e + U+0301) n'est pas é composé.
  for (const char* autre : {"phrase é", " phrase é", " phrase e\xCC\x81 ", " PHRASE é "}) {
    auto r = dechiffrerSauvegarde(f.valeur(), autre);
    ASSERT_FALSE(r.ok()) << autre;
    EXPECT_EQ(r.message(), message::kSauvegardeInvalide);
  }
  // Un nombre d'itérations hors bornes n'est jamais dérivé (10 milliards coûteraient des heures).
  auto forge = f.valeur();
  // Still fits in a 32-bit unsigned (at most 4294967295), so the value reaches the bounds check
  // unchanged instead of wrapping to a smaller, acceptable count.
  forge.iterations = 4000000000u;
  EXPECT_EQ(dechiffrerSauvegarde(forge, " phrase é ").message(), message::kSauvegardeInvalide);
}

}  // namespace
}  // namespace korvan

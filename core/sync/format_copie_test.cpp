/*
 * Tests the copy format by a full round trip, by damaged files and by a reader written in another
 * language. Each test writes a synthetic database into a temporary folder, encrypts it with
 * ecrireCopie under a header and key made by preparer, then examines the bytes or reads them back.
 * The round trip also pins the header offsets, so writer and reader cannot drift together
 * unnoticed. The last test needs node and the KORVAN_SOURCE variable.
 */
#include "core/sync/format_copie.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/commun/aleatoire.h"
#include "core/commun/plateforme/commande_linux.h"
#include "core/store/essai_base.h"


namespace korvan {
namespace {

namespace fs = std::filesystem;
using essai::DossierTemporaire;

std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// The temporary stream is closed at the end of the statement, so the content is on file before the
// next call reads it.
void ecrire(const fs::path& p, const std::string& o) { std::ofstream(p, std::ios::binary) << o; }

struct Copie {
  EnteteCopie entete;
  std::array<std::uint8_t, 32> cle{};
};

// The salt and the iteration count must be set before the derivation, which reads both from the
// header. 1000 iterations keep the tests quick.
Copie preparer(std::string_view phrase, std::uint32_t iterations = 1000) {
  Copie c;
  c.entete.iterations = iterations;
  remplirAleatoire(c.entete.sel.data(), c.entete.sel.size());
  remplirAleatoire(c.entete.iv.data(), c.entete.iv.size());
  c.cle = deriverCleCopie(phrase, c.entete).valeur();
  return c;
}

// Plus d'un bloc (1 Mio), peu compressible au début, très compressible ensuite.
std::string contenu() {
  // 16 bytes of signature, 300000 random ones and 2 MiB of 'k' make 2397168 bytes: two full
  // blocks, then a short one of 300016.
  std::string s = "SQLite format 3";
  s.push_back('\0');
  for (int i = 0; i < 300000; ++i) s += static_cast<char>(octetsAleatoires(1)[0]);
  s += std::string(2u << 20, 'k');
  return s;
}

TEST(FormatCopie, AllerRetourEtEnteteDocumente) {
  DossierTemporaire d;
  const std::string clair = contenu();
  ecrire(d.chemin() / "base", clair);
  const Copie c = preparer("phrase des copies");
  std::vector<double> avancees;
  ASSERT_TRUE(ecrireCopie(d.chemin() / "base", d.chemin() / "c.korvan-copie", c.cle, c.entete,
                          [&](double p) { avancees.push_back(p); })
                  .ok());
  EXPECT_FALSE(avancees.empty());
  // The last call comes after the final block, when the bytes read equal the file size.
  EXPECT_DOUBLE_EQ(avancees.back(), 1.0);
  const std::string octets = lire(d.chemin() / "c.korvan-copie");
  EXPECT_LT(octets.size(), clair.size() / 2);  // compressée
  EXPECT_EQ(octets.substr(0, 8), "KORVANCP");
  // The length is given because the text contains a zero byte, where a plain C string would stop.
  EXPECT_EQ(octets.substr(8, 4), std::string("\x01\x01\x01\x00", 4));
  EXPECT_EQ(octets.substr(12, 4), std::string("\x00\x00\x03\xe8", 4));  // 1000
  EXPECT_EQ(octets.substr(16, 16), std::string(c.entete.sel.begin(), c.entete.sel.end()));
  EXPECT_EQ(octets.substr(32, 12), std::string(c.entete.iv.begin(), c.entete.iv.end()));
  EXPECT_EQ(octets.find("kkkk"), std::string::npos);
  auto e = lireEnteteCopie(d.chemin() / "c.korvan-copie");
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e->iterations, 1000u);
  ASSERT_TRUE(lireCopie(d.chemin() / "c.korvan-copie", c.cle, d.chemin() / "sortie").ok());
  EXPECT_EQ(lire(d.chemin() / "sortie"), clair);
  // Aucun temporaire ne reste à côté de la copie.
  std::size_t fichiers = 0;
  for (const auto& x : fs::directory_iterator(d.chemin())) fichiers += x.is_regular_file();
  // The database, the copy and the restored file.
  EXPECT_EQ(fichiers, 3u);
}

// Clé fausse, octet changé (en-tête, chiffré, étiquette), fichier tronqué, version inconnue :
// un message français, et aucune sortie laissée.
TEST(FormatCopie, RefusSansSortie) {
  DossierTemporaire d;
  ecrire(d.chemin() / "base", contenu());
  const Copie c = preparer("phrase des copies");
  ASSERT_TRUE(ecrireCopie(d.chemin() / "base", d.chemin() / "bonne", c.cle, c.entete).ok());
  const std::string bonne = lire(d.chemin() / "bonne");
  // Flips the lowest bit of one byte in a fresh copy, so `bonne` stays intact for the next case.
  // Position 20 falls in the salt, 45 in the reserved bytes, 5000 in the ciphertext and size - 3
  // in the tag. The key is already derived when the salt changes, so only the authentication of
  // the header can catch that case.
  auto change = [&](std::size_t pos) {
    std::string o = bonne;
    o[pos] = static_cast<char>(o[pos] ^ 0x01);
    return o;
  };
  std::array<std::uint8_t, 32> autreCle = c.cle;
  autreCle[0] ^= 1;
  const struct {
    const char* nom;
    std::string octets;
    bool autre = false;
    std::string_view message = message::kCopieIllisible;
  } cas[] = {
      {"clé fausse", bonne, true},
      {"sel changé", change(20)},
      {"octet réservé", change(45)},
      {"chiffré changé", change(5000)},
      {"étiquette changée", change(bonne.size() - 3)},
      {"tronquée", bonne.substr(0, bonne.size() - 100)},
      {"tronquée dans l'en-tête", bonne.substr(0, 30)},
      {"vide", ""},
      {"magie fausse", "KORVANCQ" + bonne.substr(8)},
      {"version 2", bonne.substr(0, 8) + "\x02" + bonne.substr(9), false, message::kCopieVersionInconnue},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.nom);
    ecrire(d.chemin() / "copie", k.octets);
    auto r = lireCopie(d.chemin() / "copie", k.autre ? autreCle : c.cle, d.chemin() / "sortie");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.message(), k.message);
    // Checked after each case, since they all use the same output path and a leftover would blur
    // the next one.
    EXPECT_FALSE(fs::exists(d.chemin() / "sortie"));
  }
}

// Une implémentation indépendante (node:crypto, node:zlib), écrite d'après la documentation
// du format, ouvre la copie avec la phrase et rend exactement le fichier copié.
TEST(FormatCopie, LueParUnLecteurIndependant) {
  const char* source = std::getenv("KORVAN_SOURCE");
  ASSERT_NE(source, nullptr) << "KORVAN_SOURCE (posé par ctest) manque";
  DossierTemporaire d;
  const std::string clair = contenu();
  ecrire(d.chemin() / "base", clair);
  const Copie c = preparer("phrase « des copies » é", 600000);
  ASSERT_TRUE(ecrireCopie(d.chemin() / "base", d.chemin() / "c.korvan-copie", c.cle, c.entete).ok());
  // Lecteur en JavaScript lancé côté Linux (aussi depuis l'exécutable Windows sous Wine).
  auto lancer = [&](const std::string& phrase) {
    const auto script = fs::path(source) / "outils" / "lire_copie.mjs";
    // The arguments are wrapped in single quotes for the shell, so a phrase passed here must not
    // contain an apostrophe.
    return essai::commandeLinux("node '" + essai::cheminPourLinux(script) + "' '" +
                                essai::cheminPourLinux(d.chemin() / "c.korvan-copie") + "' '" + phrase + "' '" +
                                essai::cheminPourLinux(d.chemin() / "node.sqlite3") + "' >/dev/null 2>&1")
        .code;
  };
  ASSERT_EQ(lancer("phrase « des copies » é"), 0) << "node introuvable ou lecture refusée";
  EXPECT_EQ(lire(d.chemin() / "node.sqlite3"), clair);
  // One accent fewer makes a different phrase, hence another key; the script must report the
  // refusal through its exit code.
  EXPECT_EQ(lancer("phrase « des copies » e"), 1);
}

}  // namespace
}  // namespace korvan

// Couture de plate-forme du cœur : mêmes garanties sous Linux et sous Windows (les essais
// tournent aussi contre l'exécutable Windows, sous Wine).
#include "core/commun/plateforme/systeme.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/horloge.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace korvan {
namespace {

// Gives each test its own temporary folder, so files and locks of one test do not meet those of
// another. Removal ignores errors, so a leftover file does not fail a test.
class Systeme : public ::testing::Test {
 protected:
  void SetUp() override { dossier_ = creerDossierTemporaire("korvan-systeme-"); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dossier_, ec);
  }
  // The temporary stream closes at the end of the statement, so the text is written out before the
  // caller goes on. Binary mode keeps Windows from changing line ends.
  static void ecrire(const std::filesystem::path& p, const std::string& texte) {
    std::ofstream(p, std::ios::binary) << texte;
  }
  // A file that cannot be opened reads as an empty string, which the comparisons then report as a
  // mismatch.
  static std::string lire(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  std::filesystem::path dossier_;
};

TEST_F(Systeme, CheminsAccentuesEspacesEtNomsLongsAllerRetourUtf8) {
  // The long name is 200 letters plus one accented letter: 201 characters but 202 bytes in UTF-8,
  // still under the usual limit of 255 for one name.
  const std::string noms[] = {"Atelier Mvoula é à ç", std::string(200, 'e') + "é", "Fichier « ouvert ».txt"};
  for (const auto& nom : noms) {
    const auto chemin = dossier_ / systeme::cheminDepuisUtf8(nom);
    EXPECT_EQ(systeme::cheminUtf8(chemin.filename()), nom);
    ecrire(chemin, "contenu");
    EXPECT_EQ(lire(chemin), "contenu") << nom;
  }
}

TEST_F(Systeme, VerrouExclusifRefuseLaSecondePriseMemeDansLeProcessus) {
  const auto chemin = dossier_ / systeme::cheminDepuisUtf8("base é.verrou");
  auto premier = systeme::prendreVerrou(chemin);
  ASSERT_TRUE(premier) << premier.message();
  // The first handle is still open here. The refusal must be Conflit, not Interne, so that a
  // caller can tell a lock in use from a system failure.
  auto second = systeme::prendreVerrou(chemin);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.err().code, CodeErreur::Conflit);
  systeme::fermerVerrou(premier.valeur());
  // Taking the lock again on the same path proves that fermerVerrou released it, though the file
  // still exists.
  auto reprise = systeme::prendreVerrou(chemin);
  ASSERT_TRUE(reprise) << reprise.message();
  systeme::fermerVerrou(reprise.valeur());
}

TEST_F(Systeme, RemplacementAtomiqueRemplaceUnFichierExistant) {
  const auto cible = dossier_ / systeme::cheminDepuisUtf8("fiche à jour.pdf");
  const auto source = dossier_ / "temporaire.tmp";
  ecrire(cible, "ancien");
  ecrire(source, "nouveau");
  auto r = systeme::remplacerFichier(source, cible);
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(lire(cible), "nouveau");
  // The source is moved, not copied, so its name must be gone.
  EXPECT_FALSE(std::filesystem::exists(source));
}

TEST_F(Systeme, RemplacementDepuisUnFichierAbsentEchoueSansToucherLaCible) {
  const auto cible = dossier_ / "cible.txt";
  ecrire(cible, "gardé");
  // The source is opened and synced before the target is touched, so the missing file stops the
  // operation at its first step.
  auto r = systeme::remplacerFichier(dossier_ / "absent.tmp", cible);
  ASSERT_FALSE(r);
  // Checks the exact wording, because this message is meant for the user.
  EXPECT_EQ(r.message(), "fichier ou dossier introuvable");
  EXPECT_EQ(lire(cible), "gardé");
}

#ifdef _WIN32
// Windows seul : sous Linux un fichier ouvert ailleurs se remplace sans erreur.
TEST_F(Systeme, RemplacementDUnFichierOuvertAilleursEchoueSansRienCasser) {
  // The source is flushed without trouble; it is the move onto the open target that must fail,
  // leaving both files as they were.
  const auto cible = dossier_ / systeme::cheminDepuisUtf8("devis ouvert é.pdf");
  const auto source = dossier_ / "temporaire.tmp";
  ecrire(cible, "ancien");
  ecrire(source, "nouveau");
  // Un lecteur de PDF garde le fichier ouvert, lecture partagée, sans partage de suppression.
  HANDLE lecteur = CreateFileW(cible.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lecteur, INVALID_HANDLE_VALUE);
  auto r = systeme::remplacerFichier(source, cible);
  // Closed before the assertions: one that failed would leave the test early with the handle open,
  // and the folder could not be fully removed.
  CloseHandle(lecteur);
  ASSERT_FALSE(r);
  // The move may be refused as plain access denied; remplacerFichier then probes the target for
  // deletion to find the sharing conflict behind this message.
  EXPECT_EQ(r.message(), "fichier ouvert par un autre programme");
  EXPECT_EQ(lire(cible), "ancien");
  EXPECT_EQ(lire(source), "nouveau");  // à l'appelant de l'effacer ; rien d'écrit à moitié
  // Fermé, le remplacement passe.
  auto reprise = systeme::remplacerFichier(source, cible);
  ASSERT_TRUE(reprise) << reprise.message();
  EXPECT_EQ(lire(cible), "nouveau");
}
#endif

TEST_F(Systeme, FichierLectureSeuleRelitLesOctets) {
  // Includes a zero byte and 0xFF to catch text handling. The length 5 is given explicitly below,
  // since a C string would stop at the first byte.
  const unsigned char octets[] = {0, 1, 2, 0xFF, 'K'};
  auto chemin = systeme::fichierLectureSeule("essai.bin", octets);
  ASSERT_TRUE(chemin) << chemin.message();
  EXPECT_EQ(lire(systeme::cheminDepuisUtf8(*chemin)), std::string(reinterpret_cast<const char*>(octets), 5));
  // Le même nom une seconde fois (un second moteur de texte) : un autre fichier, l'ancien intact.
  const unsigned char autres[] = {'Z'};
  auto second = systeme::fichierLectureSeule("essai.bin", autres);
  ASSERT_TRUE(second) << second.message();
  EXPECT_NE(*second, *chemin);
  EXPECT_EQ(lire(systeme::cheminDepuisUtf8(*second)), "Z");
  // Reads the first file again after the second was created, to show that the shared name
  // overwrote nothing.
  EXPECT_EQ(lire(systeme::cheminDepuisUtf8(*chemin)), std::string(reinterpret_cast<const char*>(octets), 5));
}

TEST(SystemeTemps, InstantsAvant1970EtApres2038) {
  // gmtime de Windows refuse les instants négatifs : le calendrier ne dépend pas du système.
  EXPECT_EQ(isoDepuisMs(-1), "1969-12-31T23:59:59.999Z");
  // 25567 days of 86400 s separate 1900 from 1970, hence -2208988800 s. The -1 above checks
  // rounding downwards: it falls in second -1 with 999 ms, not in second 0.
  EXPECT_EQ(isoDepuisMs(-2208988800000), "1900-01-01T00:00:00.000Z");
  // 4102444800 s exceeds 2147483647, the largest signed 32-bit value, so a 32-bit count of seconds
  // would fail here.
  EXPECT_EQ(isoDepuisMs(4102444800123), "2100-01-01T00:00:00.123Z");
}

// Both buffers start at zero, so a source that wrote nothing would leave them equal and fail the
// test. Two real draws of 32 bytes match with a chance of 1 in 2^256.
TEST(SystemeAleatoire, DeuxTiragesDifferent) {
  unsigned char a[32] = {}, b[32] = {};
  systeme::remplirAleatoire(a, sizeof a);
  systeme::remplirAleatoire(b, sizeof b);
  EXPECT_NE(std::string(reinterpret_cast<char*>(a), 32), std::string(reinterpret_cast<char*>(b), 32));
}

}  // namespace
}  // namespace korvan

/*
 * Checks name cleaning, base64 decoding, saving to disk, folder choice, external opening and
 * argument checks of the file commands. The saving tests write real files under a temporary root,
 * while environment variables and launches go through PlateformeMemoire: a test fills env, calls
 * the function, then reads the returned path back or inspects ouvertures. Most cases sit in
 * tables, and the failing input is printed with the assertion. What a refusal leaves behind is
 * checked as well as its message.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/commun/aleatoire.h"
#include "core/commun/base64.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/fichiers/nom_dossier.h"
#include "host/plateforme/plateforme_memoire.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Filtering comes first, then trimming, then the test for "..". So "../../etc/passwd" becomes
// ".._.._etc_passwd", loses its leading dots, still contains ".." and falls back to DEF, whereas
// "/etc/passwd" merely has its slashes replaced. In the first row the apostrophe, both accented
// letters and the colon each give one underscore.
TEST(NettoyerNomDossier, Table) {
  const struct {
    const char* entree;
    const char* attendu;
  } cas[] = {
      {"Fiche d'été: 2/3.pdf", "Fiche d__t__ 2_3.pdf"},
      {"", "DEF"},
      {"..", "DEF"},
      {"...", "DEF"},
      {" . ", "DEF"},
      {"   ", "DEF"},
      {"rapport..pdf", "DEF"},
      {"a/b.pdf", "a_b.pdf"},
      {"a\\b.pdf", "a_b.pdf"},
      {"../../etc/passwd", "DEF"},
      {"/etc/passwd", "_etc_passwd"},
      {"  .cache.  ", "cache"},
      {"KORVAN Tavelor", "KORVAN Tavelor"},
      {"rapport-2026_v1.pdf", "rapport-2026_v1.pdf"},
      {"\xff\xfe", "__"},
      {"tab\tnom", "tab_nom"},
  };
  for (const auto& c : cas) EXPECT_EQ(nettoyerNomDossier(c.entree, "DEF"), c.attendu) << c.entree;
}

// Whitespace is skipped anywhere, padding may be missing, and reading stops at the first "=",
// which is why the text after "QUI=" is not rejected. A lone "Q" carries six bits, less than a
// byte, so it decodes to nothing without being an error.
TEST(Base64Strict, Table) {
  const struct {
    const char* entree;
    const char* attendu;
  } cas[] = {
      {"QUJD", "ABC"}, {"QUI=", "AB"},        {"QQ==", "A"},   {"QUJ\nD", "ABC"},
      {" Q U\tJ\rD\f", "ABC"}, {"", ""},     {"QUJDRA", "ABCD"}, {"QUI=ignored!!", "AB"},
      {"Q", ""},
  };
  for (const auto& c : cas) {
    auto r = decoderBase64Strict(c.entree);
    ASSERT_TRUE(r.ok()) << c.entree;
    EXPECT_EQ(r.valeur(), c.attendu) << c.entree;
  }
  // The "-" and "_" of the URL variant of base64 are refused, as are control characters other than
  // whitespace.
  for (const char* invalide : {"QU-D", "QU_D", "QUJD!", "é", "QUJ\x01"}) {
    auto r = decoderBase64Strict(invalide);
    ASSERT_FALSE(r.ok()) << invalide;
    EXPECT_EQ(r.message(), "Caractère base64 invalide");
  }
}

class EnregistrerFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unique suffix keeps tests that run at the same time out of each other's files, and lets
    // TearDown delete the whole tree.
    racine_ = fs::temp_directory_path() / ("korvan-fichiers-" + uuidV4());
    fs::create_directories(racine_);
    // This is only a path: the folder is not created here, so a save that lands in it starts from
    // a missing directory.
    plateforme_.temporaire = racine_ / "tmp";
  }
  void TearDown() override { fs::remove_all(racine_); }
  static std::string lire(const fs::path& p) {
    // Binary mode prevents newline translation, so the comparison is made on the exact bytes
    // written.
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Tous les fichiers présents sous la racine, pour vérifier qu'aucun n'a été écrit ailleurs.
  std::vector<fs::path> fichiers() const {
    // Paths are kept relative to the root so that a test can look at their first component.
    std::vector<fs::path> liste;
    for (const auto& e : fs::recursive_directory_iterator(racine_))
      if (e.is_regular_file()) liste.push_back(fs::relative(e.path(), racine_));
    return liste;
  }
  fs::path racine_;
  PlateformeMemoire plateforme_;
};

// Both variables are set to show that USERPROFILE wins. It is also the case that adds a Documents
// level before the application folder.
TEST_F(EnregistrerFichier, SousUserProfileDocuments) {
  plateforme_.env["USERPROFILE"] = (racine_ / "profil").string();
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "local").string();
  auto r = enregistrerFichierLocal(plateforme_, "KORVAN Tavelor", "devis.pdf", "QUJD", false);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), (racine_ / "profil" / "Documents" / "KORVAN Tavelor" / "devis.pdf").string());
  EXPECT_EQ(lire(r.valeur()), "ABC");
  EXPECT_TRUE(plateforme_.ouvertures.empty());
}

// Two fallbacks are checked together: empty names become KORVAN and document-korvan.pdf, and the
// LOCALAPPDATA path gets no Documents level. The last argument asks for opening, so exactly one
// launch is expected, on the very path returned.
TEST_F(EnregistrerFichier, SansUserProfileDansLocalAppDataSansDocuments) {
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "local").string();
  auto r = enregistrerFichierLocal(plateforme_, "", "", "QUI=", true);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), (racine_ / "local" / "KORVAN" / "document-korvan.pdf").string());
  EXPECT_EQ(lire(r.valeur()), "AB");
  ASSERT_EQ(plateforme_.ouvertures.size(), 1u);
  EXPECT_EQ(plateforme_.ouvertures[0], r.valeur());
}

// Folder names go through the same cleaning as file names. "../.." becomes ".._..", then loses its
// dots at both ends and leaves "_", which is a valid folder name, so the default is not used
// there.
TEST_F(EnregistrerFichier, NomsDangereuxRestentDansLeDossier) {
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "local").string();
  const fs::path dossier = racine_ / "local" / "KORVAN";
  const struct {
    const char* dossierApp;
    const char* nom;
    fs::path attendu;
  } cas[] = {
      {"KORVAN", "a/b.pdf", dossier / "a_b.pdf"},
      {"KORVAN", "a\\b.pdf", dossier / "a_b.pdf"},
      {"KORVAN", "../../evade.pdf", dossier / "document-korvan.pdf"},
      {"../..", "x.pdf", racine_ / "local" / "_" / "x.pdf"},
      {"KORVAN", "rapport..pdf", dossier / "document-korvan.pdf"},
      {"KORVAN", " . ", dossier / "document-korvan.pdf"},
      {"/etc", "passwd", racine_ / "local" / "_etc" / "passwd"},
  };
  // Several rows end on document-korvan.pdf; this works because a later save replaces the earlier
  // one.
  for (const auto& c : cas) {
    auto r = enregistrerFichierLocal(plateforme_, c.dossierApp, c.nom, "QUJD", false);
    ASSERT_TRUE(r.ok()) << c.nom << " " << r.message();
    EXPECT_EQ(r.valeur(), c.attendu.string()) << c.nom;
  }
  // The returned paths could be right while a stray file exists elsewhere, so the disk itself is
  // walked: everything found must lie under local.
  for (const auto& f : fichiers()) EXPECT_EQ(f.begin()->string(), "local") << f;
}

TEST_F(EnregistrerFichier, DeuxiemeEnregistrementRemplaceLePremier) {
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "local").string();
  ASSERT_TRUE(enregistrerFichierLocal(plateforme_, "KORVAN", "a.csv", "QUJD", false).ok());
  auto r = enregistrerFichierLocal(plateforme_, "KORVAN", "a.csv", "QUI=", false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(lire(r.valeur()), "AB");
  EXPECT_EQ(fichiers().size(), 1u);  // pas de fichier temporaire oublié
}

// The missing local folder shows that content refused by the decoder does not even leave an empty
// directory behind.
TEST_F(EnregistrerFichier, RefusNEcritRien) {
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "local").string();
  auto r = enregistrerFichierLocal(plateforme_, "KORVAN", "a.pdf", "QU-D", false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Caractère base64 invalide");
  EXPECT_FALSE(fs::exists(racine_ / "local"));
}

TEST_F(EnregistrerFichier, DossierImpossibleACreer) {
  // Un fichier ordinaire à la place du dossier parent.
  std::ofstream(racine_ / "bloque") << "x";
  // A directory cannot be created beneath a regular file, so this failure does not depend on
  // permissions. Only the start of the message is compared, which leaves the rest free to vary
  // with the system.
  plateforme_.env["LOCALAPPDATA"] = (racine_ / "bloque").string();
  auto r = enregistrerFichierLocal(plateforme_, "KORVAN", "a.pdf", "QUJD", false);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.message().starts_with("Création dossier impossible : ")) << r.message();
}

TEST_F(EnregistrerFichier, SansVariablesVaDansLeDossierTemporaire) {
  auto r = enregistrerFichierLocal(plateforme_, "KORVAN", "t.txt", "QUJD", false);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), (racine_ / "tmp" / "KORVAN" / "t.txt").string());
}

// Les variables propres au programme passent avant celles du système (que Wine réécrit au
// lancement) ; vides, elles ne comptent pas.
TEST(Dossiers, VariablesDuProgrammeAvantCellesDuSysteme) {
  // A program variable is taken as the folder itself, with no Documents level added. The last two
  // rows set just one of them, to show that it moves its own folder while the other is still
  // derived from HOME.
  const fs::path r = fs::path("/r");
  const struct {
    std::map<std::string, std::string, std::less<>> env;
    fs::path documents;
    fs::path locales;
  } cas[] = {
      {{{"KORVAN_DOCUMENTS_DIR", "/r/docs"}, {"KORVAN_LOCAL_DATA_DIR", "/r/loc"}, {"USERPROFILE", "/r/profil"},
        {"LOCALAPPDATA", "/r/appdata"}},
       r / "docs", r / "loc"},
      {{{"KORVAN_DOCUMENTS_DIR", ""}, {"KORVAN_LOCAL_DATA_DIR", ""}, {"USERPROFILE", "/r/profil"},
        {"LOCALAPPDATA", "/r/appdata"}},
       r / "profil" / "Documents", r / "appdata"},
      {{{"KORVAN_DOCUMENTS_DIR", "/r/docs"}, {"HOME", "/r/maison"}}, r / "docs", r / "maison" / ".local" / "share"},
      {{{"KORVAN_LOCAL_DATA_DIR", "/r/loc"}, {"HOME", "/r/maison"}}, r / "maison" / "Documents", r / "loc"},
  };
  // A new platform for each row keeps the variables of one case from reaching the next.
  for (const auto& c : cas) {
    PlateformeMemoire p;
    p.env = c.env;
    EXPECT_EQ(dossierDocuments(p), c.documents);
    EXPECT_EQ(dossierDonneesLocales(p), c.locales);
    // With no override given, the application data folder must follow the local one, including
    // when a program variable has moved it.
    EXPECT_EQ(dossierDonneesApplication(p, std::nullopt), c.locales / "KORVAN" / "com.korvan.tavelor");
  }
}

TEST(OuvrirUrlExterne, SeulsLesPrefixesAutorises) {
  PlateformeMemoire p;
  const struct {
    const char* url;
    bool accepte;
  } cas[] = {
      {"https://wa.me/242060000000?text=Bonjour", true},
      {"https://www.tavelor.cg/aide", true},
      {"https://www.tavelor.cg/", true},
      {"http://wa.me/242", false},
      {"HTTPS://wa.me/242", false},
      {"https://wa.me.evil.example/", false},
      {"https://www.tavelor.cg.evil.example/", false},
      {"file:///etc/passwd", false},
      {"https://wa.me", false},
      {"; rm -rf /", false},
      {"", false},
  };
  for (const auto& c : cas) {
    // The platform is shared by all rows, so the list is emptied to make the count belong to this
    // URL.
    p.ouvertures.clear();
    auto r = ouvrirUrlExterne(p, c.url);
    EXPECT_EQ(r.ok(), c.accepte) << c.url;
    EXPECT_EQ(p.ouvertures.size(), c.accepte ? 1u : 0u) << c.url;
  }
  // An allowed URL can still fail at launch, and that failure must reach the caller instead of
  // passing for an opening.
  p.lancementEchoue = true;
  auto r = ouvrirUrlExterne(p, "https://wa.me/242");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.message(), "Ouverture externe impossible : No such file or directory");
}

// A missing argument and one of the wrong JSON type give different messages. The number 12 is not
// converted to text, nor "oui" to a boolean.
TEST(CommandesFichiers, ArgumentsVerifiesAvantExecution) {
  PlateformeMemoire p;
  TableCommandes table;
  enregistrerCommandesFichiers(table, p);
  const struct {
    const char* nom;
    Json args;
    const char* message;
  } cas[] = {
      {"commande_absente", Json::object(), "Commande inconnue : commande_absente"},
      {"ouvrir_url_externe", Json::object(), "Argument manquant : url"},
      {"ouvrir_url_externe", Json{{"url", 12}}, "Argument invalide : url"},
      {"enregistrer_fichier_local",
       Json{{"dossierApp", "K"}, {"nomFichier", "a"}, {"contenuBase64", "QUJD"}},
       "Argument manquant : ouvrirApres"},
      {"enregistrer_fichier_local",
       Json{{"dossierApp", "K"}, {"nomFichier", "a"}, {"contenuBase64", "QUJD"}, {"ouvrirApres", "oui"}},
       "Argument invalide : ouvrirApres"},
  };
  for (const auto& c : cas) {
    auto r = table.appeler(c.nom, c.args);
    ASSERT_FALSE(r.ok()) << c.nom;
    EXPECT_EQ(r.message(), c.message);
  }
  // Callers may branch on the code, so it is checked apart from the text.
  EXPECT_EQ(table.appeler("commande_absente", Json::object()).err().code, CodeErreur::Introuvable);
  EXPECT_TRUE(p.ouvertures.empty());
}

}  // namespace
}  // namespace korvan

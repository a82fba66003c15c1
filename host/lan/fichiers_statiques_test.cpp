/*
 * Exercises page marking, the table of media types and file serving, the last against a real
 * temporary folder. That test asks for the same path with and without a resource callback to show
 * which source wins, then requests names that differ from the entry on disk and expects 404.
 */
#include "host/lan/fichiers_statiques.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/commun/aleatoire.h"

namespace korvan {
namespace {

TEST(MarquerPage, Table) {
  const std::string m(kMarqueurHoteWifi);
  const struct {
    std::string page;
    std::string attendu;
  } cas[] = {
      {"<head></head><body>", "<head>" + m + "</head><body>"},
      {"<body>sans tête</body>", m + "<body>sans tête</body>"},
      {"", m},
      {"a</head>b</head>c", "a" + m + "</head>b" + m + "</head>c"},
      {"</HEAD>", m + "</HEAD>"},  // la recherche respecte la casse
  };
  // The input is streamed into the message so that a failing row can be identified.
  for (const auto& c : cas) EXPECT_EQ(marquerPage(c.page), c.attendu) << c.page;
}

// The rows cover mixed case, ".woff" not being taken for ".woff2", and a double extension where
// only the last ending counts.
TEST(TypeMediaFichier, Table) {
  const struct {
    const char* nom;
    const char* type;
  } cas[] = {
      {"index.html", "text/html; charset=utf-8"},      {"A.HTML", "text/html; charset=utf-8"},
      {"app.js", "application/javascript; charset=utf-8"}, {"m.mjs", "application/javascript; charset=utf-8"},
      {"s.css", "text/css; charset=utf-8"},            {"i.svg", "image/svg+xml"},
      {"i.png", "image/png"},                           {"i.jpg", "image/jpeg"},
      {"i.JPEG", "image/jpeg"},                         {"d.json", "application/json; charset=utf-8"},
      {"f.woff2", "font/woff2"},                        {"favicon.ico", "image/x-icon"},
      {"f.woff", "application/octet-stream"},           {"archive.tar.gz", "application/octet-stream"},
      {"sans", "application/octet-stream"},
  };
  for (const auto& c : cas) EXPECT_EQ(typeMediaFichier(c.nom), c.type) << c.nom;
}

TEST(ServirFichierStatique, RessourcesIntegreesAvantLeDossier) {
  // The random suffix keeps simultaneous runs apart. The checks are EXPECT and not ASSERT, so a
  // failed one still lets the test reach remove_all.
  const auto dossier = std::filesystem::temp_directory_path() / ("korvan-statique-" + uuidV4());
  std::filesystem::create_directories(dossier / "assets");
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the first request.
  std::ofstream(dossier / "assets" / "a.js") << "disque";
  std::ofstream(dossier / "index.html") << "<head></head>\xff";
  const RechercheRessource ressources = [](std::string_view c) -> std::optional<RessourceDecompressee> {
    // This type differs from the one the suffix table gives for ".js", which proves that the
    // resource's own type is kept.
    if (c == "/assets/a.js") return RessourceDecompressee{"intégré", "text/javascript"};
    return std::nullopt;
  };
  auto r = servirFichierStatique("/assets/a.js", ressources, dossier);
  EXPECT_EQ(r.corps, "intégré");
  EXPECT_EQ(r.typeContenu, "text/javascript");
  // nullptr becomes an empty std::function, which skips the resource lookup.
  r = servirFichierStatique("/assets/a.js", nullptr, dossier);
  EXPECT_EQ(r.corps, "disque");
  EXPECT_EQ(r.typeContenu, "application/javascript; charset=utf-8");
  // La page du disque : UTF-8 invalide remplacé, marqueur ajouté.
  r = servirFichierStatique("/", nullptr, dossier);
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.corps, "<head>" + std::string(kMarqueurHoteWifi) + "</head>\xEF\xBF\xBD");
  // Un dossier n'est pas un fichier.
  EXPECT_EQ(servirFichierStatique("/assets.d", nullptr, dossier).statut, 404);
  std::filesystem::create_directories(dossier / "x.d");
  // The folder is found under its exact name and refused only because it is not a regular file.
  // Its name needs a dot, otherwise the entry page would be served.
  EXPECT_EQ(servirFichierStatique("/x.d", nullptr, dossier).statut, 404);
  // « // » en tête : tous les « / » initiaux sont retirés.
  EXPECT_EQ(servirFichierStatique("//assets/a.js", nullptr, dossier).corps, "disque");
  // Un fichier ne se sert que sous son nom exact, même sur un système de fichiers insensible
  // à la casse ou qui retire points et espaces finaux (Windows) ; jamais un chemin absolu.
  const std::string absolu = "/" + (dossier / "assets" / "a.js").generic_string();
  // Case variants fail the byte comparison; trailing dots or spaces, colons, backslashes, empty
  // and "." segments fail earlier in segmentSimple. c_str() gives all the elements one type, which
  // the braced list needs.
  for (const std::string nom : {"/ASSETS/a.js", "/assets/A.JS", "/assets/a.js.", "/assets/a.js ", "/assets/a.js::$DATA",
                                "/assets\\a.js", "/assets//a.js", "/assets/./a.js", absolu.c_str()})
    EXPECT_EQ(servirFichierStatique(nom, nullptr, dossier).statut, 404) << nom;
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvan

/*
 * Checks the interface files that were really built into the executable, not a table made up for
 * the tests, so a change in the interface build can make them fail. Most tests fetch files through
 * trouverRessource and look for expected markers, media types or identical bytes. One walks
 * listerRessources and fetches each listed path again, which ties the two functions together. The
 * last two stand apart from the embedded table: a Brotli round trip and the choice of media type
 * by extension.
 */
#include <gtest/gtest.h>

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <string>

#include "host/identite.h"
#include "host/ressources/ressources.h"
#include "host/ressources/type_media.h"

namespace korvan {
namespace {

TEST(Ressources, RacineDonneLeDocumentDEntree) {
  auto racine = trouverRessource("/");
  auto index = trouverRessource("/index.html");
  ASSERT_TRUE(racine && index);
  EXPECT_EQ(racine->octets, index->octets);
  EXPECT_EQ(index->typeMedia, "text/html; charset=utf-8");
  const std::string& html = index->octets;
  // These fragments are compared byte for byte, so a different quote style or spacing in the
  // generated HTML fails the test even when the page means the same.
  for (const char* attendu : {"lang=\"fr\"", "data-theme=\"clair\"", "viewport-fit=cover", "#1D3F91",
                              "KORVAN Tavelor — Application hors ligne KORVAN", "./favicon.svg",
                              "type=\"module\"", "stylesheet", "<div id=\"root\"></div>",
                              "Content-Security-Policy"})
    EXPECT_NE(html.find(attendu), std::string::npos) << attendu;
}

// Le document d'entrée construit ne compte que sur des scripts servis par l'application :
// aucun script en ligne (la politique les interdit), et sa meta porte la même politique que
// l'en-tête, WebSocket de la boucle locale en plus.
TEST(Ressources, DocumentDEntreeSansScriptEnLigneEtMemePolitique) {
  auto index = trouverRessource("/index.html");
  ASSERT_TRUE(index);
  const std::string& html = index->octets;
  int scripts = 0;
  // The search resumes one character after the last match, so each opening tag is visited once. A
  // closing tag does not match because of its slash.
  for (std::size_t p = html.find("<script"); p != std::string::npos; p = html.find("<script", p + 1)) {
    ++scripts;
    const std::size_t fin = html.find('>', p);
    ASSERT_NE(fin, std::string::npos);
    const std::string balise = html.substr(p, fin - p);
    EXPECT_NE(balise.find(" src="), std::string::npos) << balise;
    // The closing tag must start right after the opening tag's end, so even a single space between
    // them counts as inline content.
    EXPECT_EQ(html.compare(fin + 1, 9, "</script>"), 0) << "script en ligne après " << balise;
  }
  EXPECT_GE(scripts, 1);
  // The expected text is built from kPolitiqueContenu, so a change to that constant must also
  // reach the page's meta tag. The WebSocket sources come last, just before the closing quote.
  const std::string meta = "content=\"" + std::string(kPolitiqueContenu) + " ws://127.0.0.1:* ws://localhost:*\"";
  EXPECT_NE(html.find(meta), std::string::npos) << "meta attendue : " << meta;
}

TEST(Ressources, CheminsInconnus) {
  // Paths are matched exactly: a missing leading slash, a parent segment or different letter case
  // is not normalised, even when it resembles the existing /index.html.
  for (const char* chemin : {"/absent.html", "/icones/absent.svg", "index.html", "/../index.html", "/INDEX.HTML"})
    EXPECT_FALSE(trouverRessource(chemin).has_value()) << chemin;
}

TEST(Ressources, IconesEtLogos) {
  const char* noms[] = {"accueil", "aide", "ajouter", "alerte", "annuler", "apercu", "archive", "balance",
                        "banque", "billet", "bouton-plus", "cadenas", "calendrier", "camion", "carte",
                        "categorie", "certificat", "check", "chevron-bas", "chevron-droite", "chevron-gauche",
                        "cle", "client", "cloche", "code-qr", "colis", "compte", "copier", "corbeille", "crayon",
                        "dashboard", "deconnexion", "diplome", "document", "dossier", "entrepot", "equipe",
                        "exporter", "facture", "fermer", "filtre", "formation", "horloge", "importer",
                        "imprimer", "info", "inventaire", "journal", "liste", "menu", "mode-clair",
                        "mode-sombre", "paiement", "parametres", "partage", "recherche"};
  // Adding or removing a name stops the build until this count is updated too, so an icon cannot
  // drop out of the list unnoticed.
  static_assert(sizeof(noms) / sizeof(noms[0]) == 56);
  for (const char* nom : noms) {
    auto icone = trouverRessource(std::string("/icones/") + nom + ".svg");
    ASSERT_TRUE(icone.has_value()) << nom;
    EXPECT_EQ(icone->typeMedia, "image/svg+xml");
    EXPECT_NE(icone->octets.find("<svg"), std::string::npos) << nom;
  }
  auto favicon = trouverRessource("/favicon.svg");
  auto logo = trouverRessource("/medias/logos/logo-tavelor-hdr.svg");
  ASSERT_TRUE(favicon && logo);
  // The root copies must stay identical to the logo files they duplicate; replacing one without
  // the other fails here.
  EXPECT_EQ(favicon->octets, logo->octets);
  auto png512 = trouverRessource("/icon-512.png");
  auto logo512 = trouverRessource("/medias/logos/logo-tavelor-512.png");
  ASSERT_TRUE(png512 && logo512 && trouverRessource("/icon-256.png"));
  EXPECT_EQ(png512->octets, logo512->octets);
  // The first eight bytes are the PNG signature. The explicit length fixes how many bytes are
  // compared.
  EXPECT_EQ(png512->octets.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(Ressources, UnScriptModuleEtUneFeuilleDeStyle) {
  int scripts = 0, styles = 0;
  for (const auto& info : listerRessources()) {
    if (info.chemin.starts_with("/assets/") && info.chemin.ends_with(".js")) ++scripts;
    if (info.chemin.starts_with("/assets/") && info.chemin.ends_with(".css")) ++styles;
    // Brotli can slightly enlarge very small or already compressed files, so 16 bytes of overhead
    // are tolerated.
    EXPECT_LE(info.tailleCompressee, info.tailleBrute + 16) << info.chemin;
    auto r = trouverRessource(info.chemin);
    ASSERT_TRUE(r.has_value()) << info.chemin;
    EXPECT_EQ(r->octets.size(), info.tailleBrute);
  }
  EXPECT_GE(scripts, 1);
  // Exactly one stylesheet is expected, while scripts may be split into several files.
  EXPECT_EQ(styles, 1);
}

TEST(Ressources, AllerRetourBrotli) {
  std::string brut;
  // The lines differ only by their number, which makes the text very repetitive and the size limit
  // of one quarter easy to reach. The accented letters put multi-byte UTF-8 through the round
  // trip.
  for (int i = 0; i < 5000; ++i) brut += "Commande menuiserie n°" + std::to_string(i) + " — é\n";
  // This bound is large enough for any input of that size; taille then shrinks to the bytes
  // actually produced.
  std::string compresse(BrotliEncoderMaxCompressedSize(brut.size()), '\0');
  std::size_t taille = compresse.size();
  ASSERT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, brut.size(),
                                    reinterpret_cast<const std::uint8_t*>(brut.data()), &taille,
                                    reinterpret_cast<std::uint8_t*>(compresse.data())));
  EXPECT_LT(taille, brut.size() / 4);
  std::string sortie(brut.size(), '\0');
  // The capacity equals the original size, so decoding succeeds only if the output fits in it.
  std::size_t tailleSortie = sortie.size();
  ASSERT_EQ(BrotliDecoderDecompress(taille, reinterpret_cast<const std::uint8_t*>(compresse.data()), &tailleSortie,
                                    reinterpret_cast<std::uint8_t*>(sortie.data())),
            BROTLI_DECODER_RESULT_SUCCESS);
  EXPECT_EQ(sortie, brut);
}

TEST(TypeMedia, ParExtension) {
  const struct {
    const char* chemin;
    const char* type;
  } cas[] = {{"/a.JS", "text/javascript; charset=utf-8"}, {"/b.css", "text/css; charset=utf-8"},
             {"/c.svg", "image/svg+xml"}, {"/d.PNG", "image/png"}, {"/x.y/sans", "application/octet-stream"},
             {"/e.woff2", "font/woff2"}};
  for (const auto& c : cas) EXPECT_EQ(typeMediaPourChemin(c.chemin), c.type) << c.chemin;
}

}  // namespace
}  // namespace korvan

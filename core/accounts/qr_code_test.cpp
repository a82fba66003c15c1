/*
 * Checks the encoder on three levels: module grids against stored reference vectors, the text of
 * the SVG and its data address, and a full round trip through outside programs. The helpers read a
 * file whole, turn one row of a symbol into 0s and 1s, and undo percent-encoding so that an
 * address can be compared with the plain SVG. The grid test finds its vectors through the
 * KORVAN_SOURCE environment variable, and the round trip needs rsvg-convert and zbarimg to be
 * runnable by commandeLinux.
 */
#include "core/accounts/qr_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/json.h"
#include "core/commun/plateforme/commande_linux.h"

namespace korvan {
namespace {

// A file that cannot be opened gives an empty string, not an error, so the failure only appears in
// what the caller does with the text.
std::string lireFichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string grilleTexte(const SymboleQr& s, int rangee) {
  std::string ligne;
  for (int c = 0; c < s.taille; ++c) ligne += s.sombre(rangee, c) ? '1' : '0';
  return ligne;
}

// Décodage d'un composant d'adresse (%XX), pour relire le SVG d'une adresse data:.
std::string decoderComposant(std::string_view texte) {
  std::string r;
  for (size_t i = 0; i < texte.size(); ++i) {
    // A % with fewer than two characters after it is copied as it stands. Otherwise the two hex
    // digits become one byte, so %3D gives =, and std::stoi throws if they do not start with a hex
    // digit.
    if (texte[i] == '%' && i + 2 < texte.size()) {
      r += static_cast<char>(std::stoi(std::string(texte.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      r += texte[i];
    }
  }
  return r;
}

TEST(QrCode, MemesGrillesQuUnEncodeurIndependant) {
  const char* source = std::getenv("KORVAN_SOURCE");
  // Must stop the test here, since a path cannot be built from a null pointer.
  ASSERT_NE(source, nullptr);
  const Json vecteurs = Json::parse(lireFichier(std::filesystem::path(source) / "core/accounts/vecteurs/qr.json"));
  // With an empty list the loop would compare nothing and the test would still pass.
  ASSERT_FALSE(vecteurs["grilles"].empty());
  for (const Json& cas : vecteurs["grilles"]) {
    const std::string texte = cas["texte"];
    SCOPED_TRACE(texte);
    const SymboleQr s = encoderQr(texte);
    EXPECT_EQ(s.version, cas["version"].get<int>());
    // Fatal on purpose: the loop below indexes the expected rows up to s.taille.
    ASSERT_EQ(static_cast<size_t>(s.taille), cas["rangees"].size());
    for (int r = 0; r < s.taille; ++r) EXPECT_EQ(grilleTexte(s, r), cas["rangees"][static_cast<size_t>(r)].get<std::string>()) << "rangée " << r;
  }
}

TEST(QrCode, VersionSelonLeNombreDOctets) {
  // Pairs sit on limits where they matter: 17 octets still fit version 1 and 18 need version 2,
  // while 500 are cut to 192 and so give version 8.
  const struct {
    size_t octets;
    int version;
  } cas[] = {{0, 1}, {17, 1}, {18, 2}, {56, 4}, {120, 6}, {150, 7}, {176, 8}, {192, 8}, {500, 8}};
  for (const auto& c : cas) EXPECT_EQ(encoderQr(std::string(c.octets, 'a')).version, c.version) << c.octets << " octets";
  // Une lettre accentuée compte deux octets : 9 « é » = 18 octets, version 2.
  EXPECT_EQ(encoderQr("ééééééééé").version, 2);
}

TEST(QrCode, AuDelaDe192OctetsSeulsLes192PremiersSontCodes) {
  std::string long193;
  for (int i = 0; i < 193; ++i) long193 += static_cast<char>('a' + i % 26);
  EXPECT_EQ(encoderQr(long193).modules, encoderQr(long193.substr(0, 192)).modules);
  // Guards against cutting too early: dropping the 192nd octet must change the modules. Both texts
  // use version 8, so the difference comes from the content and not from the size.
  EXPECT_NE(encoderQr(long193.substr(0, 191)).modules, encoderQr(long193.substr(0, 192)).modules);
}

TEST(QrCode, AdresseDataSvg) {
  const std::string url = qrCodeSvg("");
  const std::string prefixe = "data:image/svg+xml;charset=utf-8,";
  ASSERT_EQ(url.rfind(prefixe, 0), 0U);
  const std::string encode = url.substr(prefixe.size());
  // Seul l'ensemble non réservé d'un composant d'adresse reste en clair.
  EXPECT_EQ(encode.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.!~*'()%"), std::string::npos);
  const SymboleQr vide = encoderQr("");
  const std::string svg = decoderComposant(encode);
  EXPECT_EQ(svg, svgQr(vide, 220));
  // 21 modules for version 1 plus 4 quiet modules on each side make 29.
  EXPECT_NE(svg.find("viewBox=\"0 0 29 29\""), std::string::npos);
  EXPECT_NE(svg.find("width=\"220\" height=\"220\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#FFFFFF\""), std::string::npos);
  EXPECT_NE(svg.find("fill=\"#111318\""), std::string::npos);
  // Un carré par module sombre, dans l'ordre des rangées, décalé de la zone calme : le coin
  // haut gauche du repère est le premier.
  size_t sombres = 0;
  // Modules are 0 or 1, so their sum is the number of dark ones.
  for (const uint8_t m : vide.modules) sombres += m;
  size_t carres = 0;
  for (size_t p = svg.find("h1v1h-1z"); p != std::string::npos; p = svg.find("h1v1h-1z", p + 1)) ++carres;
  EXPECT_EQ(carres, sombres);
  EXPECT_NE(svg.find("d=\"M4,4h1v1h-1zM5,4h1v1h-1z"), std::string::npos);
  EXPECT_NE(qrCodeSvg("x", 200).find("width%3D%22200%22"), std::string::npos);
}

// Rendu en PNG (rsvg-convert) puis lecture par un lecteur de codes indépendant (zbarimg) : les
// octets relus sont ceux du texte, coupés à 192.
TEST(QrCode, UnLecteurIndependantRelitLeTexte) {
  const std::filesystem::path dossier = creerDossierTemporaire("korvan-qr-");
  std::string long200;
  for (int i = 0; i < 200; ++i) long200 += static_cast<char>('A' + i % 26);
  const std::string textes[] = {"http://127.0.0.1:47820/rejoindre-equipe?invite=K7P2QX", "Bois d’iroko — été, 3 × 2 m", std::string(17, '7'),
                                std::string(150, 'v'), long200};
  int n = 0;
  for (const std::string& texte : textes) {
    SCOPED_TRACE(texte);
    const std::filesystem::path svg = dossier / ("qr" + std::to_string(n) + ".svg");
    const std::filesystem::path png = dossier / ("qr" + std::to_string(n) + ".png");
    // The increment comes with the last of the three paths, so the SVG, PNG and text files of one
    // case share a number.
    const std::filesystem::path lu = dossier / ("qr" + std::to_string(n++) + ".txt");
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the converter reads it.
    std::ofstream(svg, std::ios::binary) << svgQr(encoderQr(texte), 400);
    const std::string rendu =
        "rsvg-convert -w 400 -h 400 -o '" + essai::cheminPourLinux(png) + "' '" + essai::cheminPourLinux(svg) + "'";
    ASSERT_EQ(essai::commandeLinux(rendu).code, 0);
    const std::string lecture = "zbarimg --quiet --raw -Sbinary '" + essai::cheminPourLinux(png) + "' > '" +
                                essai::cheminPourLinux(lu) + "' 2>/dev/null";
    ASSERT_EQ(essai::commandeLinux(lecture).code, 0);
    std::string relu = lireFichier(lu);
    // zbarimg termine sa sortie par un saut de ligne.
    if (!relu.empty() && relu.back() == '\n') relu.pop_back();
    EXPECT_EQ(relu, texte.substr(0, kQrOctetsMax));
  }
  std::filesystem::remove_all(dossier);
}

}  // namespace
}  // namespace korvan

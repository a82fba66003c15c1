// Outils d'essai : lecture des PDF produits par des outils indépendants de cairo (poppler :
// pdfinfo, pdffonts, pdftotext, pdftoppm, pdfimages) et fabrication d'images de test.
// Réservé aux essais.
#pragma once

#include <cairo.h>
#include <jpeglib.h>
#include <webp/encode.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/base64.h"
#include "core/commun/plateforme/commande_linux.h"

namespace korvan::essai {

// Temporary folder that lives as long as the object. Copying is forbidden because the first copy
// destroyed would delete the folder under the other.
class DossierEssai {
 public:
  DossierEssai() {
    chemin_ = creerDossierTemporaire("korvan-pdf-");
  }
  ~DossierEssai() {
    // With an error code, a file that cannot be deleted does not make the destructor throw, which
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  DossierEssai(const DossierEssai&) = delete;
  DossierEssai& operator=(const DossierEssai&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

// Sortie standard d'une commande (arguments déjà protégés par l'appelant) ; les outils
// tournent côté Linux, même pour l'exécutable Windows des essais.
inline std::string sortie(const std::string& commande) { return commandeLinux(commande).texte; }
// Chemin d'un PDF tel que les outils le voient.
inline std::string pourOutil(const std::filesystem::path& p) { return cheminPourLinux(p); }

inline std::filesystem::path ecrirePdf(const DossierEssai& dossier, const std::string& nom, const std::string& octets) {
  const auto chemin = dossier.chemin() / nom;
  // The unnamed stream is closed at the end of this statement, so the file is complete before a
  // tool opens it. Binary mode keeps Windows from altering the bytes equal to LF.
  std::ofstream(chemin, std::ios::binary) << octets;
  return chemin;
}

inline std::string pdfinfo(const std::filesystem::path& pdf, int derniere = 1) {
  return sortie("pdfinfo -f 1 -l " + std::to_string(derniere) + " '" + pourOutil(pdf) + "' 2>&1");
}
inline std::string pdffonts(const std::filesystem::path& pdf) { return sortie("pdffonts '" + pourOutil(pdf) + "' 2>&1"); }
inline std::string pdftotext(const std::filesystem::path& pdf) {
  return sortie("pdftotext -layout '" + pourOutil(pdf) + "' - 2>&1");
}
inline std::string pdfimages(const std::filesystem::path& pdf) {
  return sortie("pdfimages -list '" + pourOutil(pdf) + "' 2>&1");
}

// Nombre de pages selon pdfinfo ; 0 s'il ne lit pas le fichier.
inline std::size_t pagesPdfinfo(const std::string& info) {
  // The leading line break ties the match to the start of a line, so a title containing "Pages:"
  // is not taken for the field. The 7 skips that break and the six characters of the label; stoul
  // ignores the spaces that follow.
  const auto p = info.find("\nPages:");
  return p == std::string::npos ? 0 : std::stoul(info.substr(p + 7));
}

// Pages du texte de pdftotext (séparées par un saut de page).
inline std::vector<std::string> pagesTexte(const std::string& texte) {
  std::vector<std::string> pages;
  std::stringstream flux(texte);
  std::string page;
  while (std::getline(flux, page, '\f')) pages.push_back(page);
  // Removes at most one blank piece at the end, such as what follows the last form feed. A last
  // page that is really blank is dropped as well, while blank pages before it still count.
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

struct Rgb {
  int r = -1, v = -1, b = -1;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "rgb(" << c.r << "," << c.v << "," << c.b << ")";
}
// The value is read as 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
inline Rgb rgb(unsigned hex) { return {static_cast<int>(hex >> 16 & 0xFF), static_cast<int>(hex >> 8 & 0xFF), static_cast<int>(hex & 0xFF)}; }
// The tolerance applies to each channel separately: with 6, 249 matches 255 but 248 does not.
inline bool proche(const Rgb& a, const Rgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.v - b.v) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Couleur du point (x, y), en points PDF, de la page `page`, rendue par pdftoppm à 288 dpi
// (4 pixels par point) : un filet de 0,65 point couvre plus de deux pixels pleins.
inline Rgb pixel(const std::filesystem::path& pdf, int page, double xPt, double yPt) {
  // Truncated to the pixel containing the point: 10.3 points give 41.2, hence pixel 41.
  const int x = static_cast<int>(xPt * 4), y = static_cast<int>(yPt * 4);
  const std::string ppm = sortie("pdftoppm -r 288 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                 " -x " + std::to_string(x) + " -y " + std::to_string(y) + " -W 1 -H 1 '" +
                                 pourOutil(pdf) + "' 2>/dev/null");
  // P6\n1 1\n255\n puis trois octets.
  if (ppm.size() < 3 || !ppm.starts_with("P6")) return {};
  // Taking the last three bytes avoids parsing the header, since the image is a single pixel.
  const auto o = ppm.substr(ppm.size() - 3);
  // Going through unsigned char matters where char is signed: the byte FF would otherwise give -1
  // instead of 255.
  return {static_cast<unsigned char>(o[0]), static_cast<unsigned char>(o[1]), static_cast<unsigned char>(o[2])};
}

// ---- images de test ----------------------------------------------------------------------------
inline cairo_status_t ajouterOctets(void* f, const unsigned char* d, unsigned int n) {
  static_cast<std::string*>(f)->append(reinterpret_cast<const char*>(d), n);
  return CAIRO_STATUS_SUCCESS;
}

inline std::string png(int l, int h, double r, double v, double b) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, r, v, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string octets;
  cairo_surface_write_to_png_stream(s, &ajouterOctets, &octets);
  cairo_surface_destroy(s);
  return octets;
}

inline std::string jpeg(int l, int h, unsigned char r, unsigned char v, unsigned char b) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // Left null so that jpeg_mem_dest allocates the buffer itself, and may replace it as it grows.
  // It belongs to this function, which frees it after copying.
  unsigned char* tampon = nullptr;
  unsigned long taille = 0;
  jpeg_mem_dest(&c, &tampon, &taille);
  c.image_width = static_cast<JDIMENSION>(l);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> ligne(static_cast<std::size_t>(l) * 3);
  for (int x = 0; x < l; ++x) {
    ligne[static_cast<std::size_t>(x) * 3] = r;
    ligne[static_cast<std::size_t>(x) * 3 + 1] = v;
    ligne[static_cast<std::size_t>(x) * 3 + 2] = b;
  }
  // The same row serves for every line, as the image is of one colour; jpeg_write_scanlines
  // advances next_scanline, which ends the loop.
  while (c.next_scanline < c.image_height) {
    JSAMPROW rangee = ligne.data();
    jpeg_write_scanlines(&c, &rangee, 1);
  }
  // Must come before the buffer is read: it flushes the last bytes and sets the final address and
  // size.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string octets(reinterpret_cast<const char*>(tampon), taille);
  free(tampon);
  return octets;
}

inline std::string webp(int l, int h, unsigned char r, unsigned char v, unsigned char b) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(l) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = r;
    pixels[i + 1] = v;
    pixels[i + 2] = b;
    pixels[i + 3] = 255;
  }
  uint8_t* sortieWebp = nullptr;
  // Lossless, so an opaque pixel decodes to the exact colour given, unlike the JPEG above. The
  // fourth argument is the length of a row in bytes, four per pixel.
  const std::size_t taille = WebPEncodeLosslessRGBA(pixels.data(), l, h, l * 4, &sortieWebp);
  std::string octets(reinterpret_cast<const char*>(sortieWebp), taille);
  WebPFree(sortieWebp);
  return octets;
}

inline std::string dataUrl(const std::string& type, const std::string& octets) {
  return "data:" + type + ";base64," + encoderBase64(octets);
}

}  // namespace korvan::essai

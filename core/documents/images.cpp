/*
 * Turns image bytes, or a base64 data URL wrapping them, into a cairo surface plus its pixel
 * dimensions. lireImageDataUrl unwraps the URL and hands the bytes to lireImage, which lets
 * reconnaitreImage choose the PNG, JPEG or WebP reader. Each reader first takes the dimensions
 * from the header and passes them through tailleAdmise, so an oversized image is refused before
 * pixels are allocated or decoded. A refusal at any step comes back as nullopt.
 */
#include "core/documents/images.h"

#include <webp/decode.h>

#include <cstring>
#include <functional>
#include <utility>

#include "core/commun/base64.h"

namespace korvan {
namespace {

std::uint32_t grandBoutiste32(std::string_view o, std::size_t pos) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos + 3]));
}

std::uint32_t grandBoutiste16(std::string_view o, std::size_t pos) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(o[pos + 1]));
}

// The arguments are 64-bit so the product cannot wrap. 8000 × 5000 gives exactly 40,000,000 and is
// accepted, 8000 × 5001 is refused. A negative int cast by the caller becomes a huge value and
// fails the 65535 test.
bool tailleAdmise(std::uint64_t l, std::uint64_t h) {
  return l > 0 && h > 0 && l <= 65535 && h <= 65535 && l * h <= kPixelsImageMax;
}

// --- PNG : dimensions lues dans l'en-tête IHDR avant tout décodage ---------------------------
struct LecturePng {
  std::string_view octets;
  std::size_t pos = 0;
};

// Read callback for cairo, which expects exactly the requested length or an error. pos never
// passes the end of the bytes, so the subtraction cannot wrap; a truncated file ends as an error
// status on the surface.
cairo_status_t lirePng(void* fermeture, unsigned char* donnees, unsigned int longueur) {
  auto* l = static_cast<LecturePng*>(fermeture);
  if (longueur > l->octets.size() - l->pos) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(donnees, l->octets.data() + l->pos, longueur);
  l->pos += longueur;
  return CAIRO_STATUS_SUCCESS;
}

std::optional<ImageDocument> lirePngCairo(std::string_view octets) {
  // 33 bytes cover the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13, CRC
  // 4. Width and height at offsets 16 and 20 are therefore within bounds.
  if (octets.size() < 33 || octets.substr(12, 4) != "IHDR") return std::nullopt;
  const std::uint32_t l = grandBoutiste32(octets, 16);
  const std::uint32_t h = grandBoutiste32(octets, 20);
  if (!tailleAdmise(l, h)) return std::nullopt;
  LecturePng lecture{octets};
  detail::Surface s(cairo_image_surface_create_from_png_stream(&lirePng, &lecture));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  ImageDocument image;
  image.format = FormatImage::Png;
  image.largeur = cairo_image_surface_get_width(s.get());
  image.hauteur = cairo_image_surface_get_height(s.get());
  image.surface = std::move(s);
  return image;
}

// --- JPEG : dimensions et composantes lues dans le segment SOF, octets intégrés tels quels ----
struct InfoJpeg {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
};

// Hops from segment to segment until a frame header (SOF) gives the size. With FF E0 00 10 at
// position 2, the length is 16 and the next marker is read at 2 + 2 + 16 = 20. The loop condition
// guarantees that the marker and its length can be read.
std::optional<InfoJpeg> infoJpeg(std::string_view o) {
  std::size_t pos = 2;  // après FF D8
  while (pos + 4 <= o.size()) {
    if (static_cast<unsigned char>(o[pos]) != 0xFF) return std::nullopt;
    const auto marqueur = static_cast<unsigned char>(o[pos + 1]);
    if (marqueur == 0xFF) {  // octet de remplissage
      // Advance by one byte only: the second FF may itself be the start of the real marker.
      ++pos;
      continue;
    }
    if (marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD8)) {  // sans longueur
      pos += 2;
      continue;
    }
    if (marqueur == 0xD9 || marqueur == 0xDA) return std::nullopt;  // image finie sans SOF
    const std::uint32_t longueur = grandBoutiste16(o, pos + 2);
    // The length counts its own two bytes, so a smaller value is malformed.
    if (longueur < 2) return std::nullopt;
    // C4, C8 and CC fall inside the SOF range but do not introduce a frame; reading them as one
    // would yield false dimensions.
    const bool sof = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 && marqueur != 0xC8 && marqueur != 0xCC;
    if (sof) {
      // A length of 8 reaches the component count at pos + 9, the last byte read below. Height
      // comes before width in this segment.
      if (longueur < 8 || pos + 2 + longueur > o.size()) return std::nullopt;
      const std::uint32_t h = grandBoutiste16(o, pos + 5);
      const std::uint32_t l = grandBoutiste16(o, pos + 7);
      const auto composantes = static_cast<unsigned char>(o[pos + 9]);
      if (composantes != 1 && composantes != 3 && composantes != 4) return std::nullopt;
      return InfoJpeg{l, h};
    }
    pos += 2 + longueur;
  }
  return std::nullopt;
}

void libererOctets(void* p) { delete static_cast<std::string*>(p); }

// cairo prend ses longueurs en unsigned long, 32 bits sous Windows (64 sous Linux) : une
// longueur qu'il ne peut pas représenter est refusée plutôt que tronquée.
bool poserDonneesMime(cairo_surface_t* s, const char* type, std::string* octets) {
  // On success cairo owns the string and frees it through libererOctets; on false the caller still
  // owns it and must delete it.
  if (!std::in_range<unsigned long>(octets->size())) return false;
  return cairo_surface_set_mime_data(s, type, reinterpret_cast<const unsigned char*>(octets->data()),
                                     static_cast<unsigned long>(octets->size()), &libererOctets,
                                     octets) == CAIRO_STATUS_SUCCESS;
}

std::optional<ImageDocument> lireJpeg(std::string_view octets) {
  const auto info = infoJpeg(octets);
  if (!info || !tailleAdmise(info->largeur, info->hauteur)) return std::nullopt;
  detail::Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Les octets vivent aussi longtemps que la surface : cairo les libère avec elle.
  auto* copie = new std::string(octets);
  if (!poserDonneesMime(s.get(), CAIRO_MIME_TYPE_JPEG, copie)) {
    delete copie;
    return std::nullopt;
  }
  // Un même JPEG (signature et cachet identiques) n'est écrit qu'une fois dans le PDF.
  auto* identifiant = new std::string("korvan-jpeg-" + std::to_string(std::hash<std::string_view>{}(octets)) + "-" +
                                      std::to_string(octets.size()));
  // Failing to attach the identifier does not reject the image, it only loses the sharing between
  // identical copies.
  if (!poserDonneesMime(s.get(), CAIRO_MIME_TYPE_UNIQUE_ID, identifiant)) delete identifiant;
  ImageDocument image;
  image.format = FormatImage::Jpeg;
  image.largeur = static_cast<int>(info->largeur);
  image.hauteur = static_cast<int>(info->hauteur);
  image.surface = std::move(s);
  return image;
}

// --- WebP : décodé en BGRA puis prémultiplié (format ARGB32 de cairo, petit-boutiste) --------
std::optional<ImageDocument> lireWebP(std::string_view octets) {
  const auto* donnees = reinterpret_cast<const std::uint8_t*>(octets.data());
  int l = 0;
  int h = 0;
  if (!WebPGetInfo(donnees, octets.size(), &l, &h) || !tailleAdmise(static_cast<std::uint64_t>(l), static_cast<std::uint64_t>(h)))
    return std::nullopt;
  detail::Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, l, h));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Flush before touching the pixels directly and mark dirty afterwards, as cairo requires for
  // access outside its own drawing calls.
  cairo_surface_flush(s.get());
  unsigned char* pixels = cairo_image_surface_get_data(s.get());
  const int pas = cairo_image_surface_get_stride(s.get());
  const std::size_t taille = static_cast<std::size_t>(pas) * static_cast<std::size_t>(h);
  if (WebPDecodeBGRAInto(donnees, octets.size(), pixels, taille, pas) == nullptr) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    // Rows are found through the stride, which cairo chooses and which need not equal 4 × width.
    unsigned char* p = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pas);
    for (int x = 0; x < l; ++x, p += 4) {
      const unsigned a = p[3];
      if (a == 255) continue;
      // Adding 127 rounds to nearest: colour 200 with alpha 128 gives (25600 + 127) / 255 = 100.
      // Alpha 255 would leave the colour unchanged, hence the skip above.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>((p[c] * a + 127) / 255);
    }
  }
  cairo_surface_mark_dirty(s.get());
  ImageDocument image;
  image.format = FormatImage::WebP;
  image.largeur = l;
  image.hauteur = h;
  image.surface = std::move(s);
  return image;
}

}  // namespace

std::optional<FormatImage> reconnaitreImage(std::string_view o) {
  if (o.size() >= 8 && o.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return FormatImage::Png;
  if (o.size() >= 3 && o.substr(0, 3) == "\xFF\xD8\xFF") return FormatImage::Jpeg;
  if (o.size() >= 12 && o.substr(0, 4) == "RIFF" && o.substr(8, 4) == "WEBP") return FormatImage::WebP;
  return std::nullopt;
}

std::optional<ImageDocument> lireImage(std::string_view octets) {
  const auto format = reconnaitreImage(octets);
  if (!format) return std::nullopt;
  switch (*format) {
    case FormatImage::Png: return lirePngCairo(octets);
    case FormatImage::Jpeg: return lireJpeg(octets);
    case FormatImage::WebP: return lireWebP(octets);
  }
  return std::nullopt;
}

std::optional<ImageDocument> lireImageDataUrl(std::string_view url) {
  if (!url.starts_with("data:")) return std::nullopt;
  const std::size_t virgule = url.find(',');
  if (virgule == std::string_view::npos) return std::nullopt;
  // For "data:image/png;base64,…" the comma is at 21 and this keeps the 16 characters
  // "image/png;base64". The announced type is not compared with the bytes, but an URL without the
  // base64 suffix is refused.
  const std::string_view entete = url.substr(5, virgule - 5);
  if (!entete.ends_with(";base64")) return std::nullopt;
  auto octets = decoderBase64Strict(url.substr(virgule + 1));
  if (!octets) return std::nullopt;
  return lireImage(octets.valeur());
}

}  // namespace korvan

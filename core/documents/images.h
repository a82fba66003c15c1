// Images des documents (logo, signature, cachet) reçues en data URL. Le format est reconnu
// par ses octets, jamais par le type annoncé : PNG, JPEG (gardé tel quel et intégré au PDF
// sans réencodage) ou WebP (décodé par libwebp). Une image de plus de 40 mégapixels, d'un
// autre format ou indécodable est laissée de côté (nullopt), jamais une erreur du document.
// Fonctions sans état partagé : sûres entre fils.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/documents/detail/cairo_raii.h"

namespace korvan {

inline constexpr std::uint64_t kPixelsImageMax = 40'000'000;

enum class FormatImage { Png, Jpeg, WebP };

struct ImageDocument {
  FormatImage format = FormatImage::Png;
  int largeur = 0;   // pixels de l'image
  int hauteur = 0;
  // Surface à peindre sur un rectangle de `largeur` × `hauteur` unités. Pour un JPEG, une
  // surface d'un pixel qui porte les octets JPEG (type MIME) : le PDF les intègre tels quels,
  // sans décoder l'image en mémoire ; la surface est alors peinte mise à l'échelle.
  detail::Surface surface;
};

// Format reconnu par les premiers octets ; nullopt pour tout autre contenu.
std::optional<FormatImage> reconnaitreImage(std::string_view octets);

// Décode une data URL « data:<type>;base64,<contenu> ».
std::optional<ImageDocument> lireImageDataUrl(std::string_view dataUrl);
// Même chose depuis les octets de l'image.
std::optional<ImageDocument> lireImage(std::string_view octets);

}  // namespace korvan

/*
 * Picks a media type from the text after the last dot of a path, by a linear search in a fixed
 * table, and falls back to application/octet-stream.
 */
#include "host/ressources/type_media.h"

#include "core/commun/texte.h"

namespace korvan {

std::string typeMediaPourChemin(std::string_view chemin) {
  const auto point = chemin.rfind('.');
  const auto barre = chemin.rfind('/');
  // A dot before the last slash belongs to a directory: "/v1.2/notice" has its dot at 3 and its
  // slash at 5, so it has no extension.
  if (point == std::string_view::npos || (barre != std::string_view::npos && point < barre))
    return "application/octet-stream";
  // Minuscules ASCII, indépendantes de toute locale.
  const std::string ext = minusculesAscii(chemin.substr(point + 1));
  struct Paire {
    const char* ext;
    const char* type;
  };
  static constexpr Paire kTypes[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"webp", "image/webp"},
      {"gif", "image/gif"},
      {"ico", "image/x-icon"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},
      {"txt", "text/plain; charset=utf-8"},
      {"map", "application/json; charset=utf-8"},
      {"webmanifest", "application/manifest+json"},
      {"pdf", "application/pdf"},
  };
  // The whole extension must match, so "woff2" does not stop at "woff". A path ending in a dot
  // gives an empty extension, which matches no entry.
  for (const auto& p : kTypes)
    if (ext == p.ext) return p.type;
  return "application/octet-stream";
}

}  // namespace korvan

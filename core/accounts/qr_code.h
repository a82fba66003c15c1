// Codes QR des liens d'invitation : mode octets, correction L, versions 1 à 8, masque 0
// toujours. Un lien d'au plus 192 octets y tient ; au-delà, seuls les 192 premiers sont codés.
// Fonctions pures, sûres entre fils (tables du corps de Galois construites une seule fois).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct SymboleQr {
  int version = 1;
  int taille = 21;                // modules par côté
  std::vector<uint8_t> modules;   // taille × taille, rangée par rangée ; 1 = sombre

  bool sombre(int rangee, int colonne) const { return modules[static_cast<size_t>(rangee * taille + colonne)] != 0; }
};

inline constexpr size_t kQrOctetsMax = 192;
inline constexpr int kQrTailleParDefaut = 220;

// Le symbole d'un texte (ses octets UTF-8, coupés à 192).
SymboleQr encoderQr(std::string_view texte);

// Le document SVG du symbole : zone calme de 4 modules, fond blanc, un chemin sombre.
std::string svgQr(const SymboleQr& symbole, int taillePx);

// « data:image/svg+xml;charset=utf-8, » suivi du SVG encodé comme un composant d'adresse.
std::string qrCodeSvg(std::string_view texte, int taillePx = kQrTailleParDefaut);

}  // namespace korvan

// `GeometrieA4` : les mesures fixes d'une page A4 par orientation (points PDF, sauf mention).
// Constantes, sûres entre fils.
#pragma once

#include <string_view>

#include "core/documents/demande_document.h"

namespace korvan {

struct GeometrieA4 {
  double largeurPt;
  double hauteurPt;
  double largeurUtilePt;
  double margePt;     // gauche, haut et droite
  double margeBasPt;  // bas, les deux orientations
  double margeCssMm;  // marge de la page d'impression
  int maxColonnes;    // colonnes d'une liste
  int maxChampsVierge;
  double taillePolicePt;
  std::string_view format;  // « A4 Portrait » / « A4 Paysage », dans le pied de page
};

inline constexpr GeometrieA4 kGeometriePortrait{595.28, 841.89, 539, 28, 42, 12, 6, 5, 9, "A4 Portrait"};
inline constexpr GeometrieA4 kGeometriePaysage{841.89, 595.28, 786, 28, 42, 10, 9, 8, 8.5, "A4 Paysage"};

inline const GeometrieA4& geometrieA4(Orientation o) {
  return o == Orientation::Paysage ? kGeometriePaysage : kGeometriePortrait;
}

}  // namespace korvan

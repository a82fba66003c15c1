// Outils de dessin communs aux documents A4 et aux titres de formation : couleurs, filets,
// rectangles, mise en forme d'un texte par pango, images ajustées à une boîte.
//
// Fils : les mises en forme utilisent le contexte du moteur de texte, verrou tenu (voir
// moteur_texte.h) ; le reste est sans état.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"
#include "core/documents/detail/cairo_raii.h"
#include "core/documents/images.h"

namespace korvan::detail {

struct Couleur {
  double r, v, b;
};
constexpr Couleur rgb(std::uint32_t hex) {
  return {static_cast<double>((hex >> 16) & 0xFF) / 255.0, static_cast<double>((hex >> 8) & 0xFF) / 255.0,
          static_cast<double>(hex & 0xFF) / 255.0};
}

void couleur(cairo_t* cr, Couleur c);
void rectangle(cairo_t* cr, double x, double y, double l, double h, Couleur c);
void filet(cairo_t* cr, double x1, double y1, double x2, double y2, double epaisseur, Couleur c);

struct StyleTexte {
  double taille;
  bool gras = false;
  bool italique = false;
  PangoAlignment alignement = PANGO_ALIGN_LEFT;
  double interligne = 0;  // facteur de hauteur de ligne (1.5…) ; 0 : celle de la police
  // Jamais de coupure à l'intérieur d'un mot (un code « CMD-ZTR-003 » reste entier, même à
  // son tiret) : un mot plus large que la colonne déborde, à l'appelant de réduire la taille.
  bool motsInsecables = false;
};

// Coupures invisibles (U+200B) tous les 32 caractères d'un mot : pango coupe sinon un mot
// géant en un temps quadratique.
std::string avecCoupures(std::string_view texte);

// Texte posé tel quel (jamais de balisage : « < » et « & » s'impriment), coupé aux mots puis,
// pour un mot plus long que la colonne, entre deux caractères (sauf `motsInsecables`).
// Gras = Roboto Medium.
Layout miseEnForme(PangoContext* ctx, std::string_view texte, const StyleTexte& style, double largeur);
double hauteurTexte(PangoLayout* l);
double largeurTexte(PangoLayout* l);
std::string majuscules(std::string_view texte);

struct ImagePlacee {
  std::shared_ptr<ImageDocument> image;
  double largeur = 0, hauteur = 0;  // dimensions affichées
};

// L'image entière dans la boîte, proportions gardées.
std::optional<ImagePlacee> ajuster(std::optional<ImageDocument> image, double maxL, double maxH);
void peindre(cairo_t* cr, const ImagePlacee& p, double x, double y);

// Rappel d'écriture du flux PDF de cairo vers un std::string (fermeture).
cairo_status_t ecrireFlux(void* fermeture, const unsigned char* donnees, unsigned int longueur);

// Rend le contexte puis termine la surface PDF (le flux est écrit en entier) ; erreur Interne
// « Erreur du moteur PDF : … » si cairo a échoué en route.
Resultat<void> terminerPdf(Cairo& cr, Surface& surface);

}  // namespace korvan::detail

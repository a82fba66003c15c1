/*
 * Draws simple shapes and images with cairo, lays out text with pango, and closes the PDF. A text
 * first receives invisible break points in its giant words, then goes into a layout whose measured
 * height and width let the caller place it. Images are scaled to a box before being painted. The
 * PDF bytes pass through ecrireFlux into a string, which is complete only once terminerPdf has
 * run.
 */
#include "core/documents/detail/dessin.h"

#include <algorithm>

#include "core/commun/utf8.h"

namespace korvan::detail {

void couleur(cairo_t* cr, Couleur c) { cairo_set_source_rgb(cr, c.r, c.v, c.b); }

void rectangle(cairo_t* cr, double x, double y, double l, double h, Couleur c) {
  couleur(cr, c);
  cairo_rectangle(cr, x, y, l, h);
  cairo_fill(cr);
}

// The stroke is centred on the line: half the thickness falls on each side of the given
// coordinates.
void filet(cairo_t* cr, double x1, double y1, double x2, double y2, double epaisseur, Couleur c) {
  couleur(cr, c);
  cairo_set_line_width(cr, epaisseur);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

namespace {

// U+200B counts as a blank so that the breaks added by avecCoupures end a word here too, and
// therefore remain usable when words are made unbreakable.
bool estBlanc(char32_t c) { return c == ' ' || c == '\n' || c == 0x200B || c == 0x00A0 || c == 0x202F; }

// Aucune coupure dans chaque suite de caractères sans blanc (les coupures invisibles posées
// dans les mots géants restent permises).
void interdireCoupuresDansLesMots(PangoLayout* l, std::string_view texte) {
  PangoAttrList* liste = pango_attr_list_new();
  std::size_t pos = 0, debutMot = 0;
  bool dansMot = false;
  // Indexes are bytes in the layout's text, end excluded, so the string scanned must be the very
  // one given to pango_layout_set_text. The list takes ownership of the attribute.
  const auto fermer = [&](std::size_t fin) {
    if (!dansMot) return;
    PangoAttribute* a = pango_attr_allow_breaks_new(FALSE);
    a->start_index = static_cast<guint>(debutMot);
    a->end_index = static_cast<guint>(fin);
    pango_attr_list_insert(liste, a);
    dansMot = false;
  };
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    const char32_t c = lireCodePoint(texte, pos);
    if (estBlanc(c)) {
      fermer(debut);
    } else if (!dansMot) {
      dansMot = true;
      debutMot = debut;
    }
  }
  // Closes a word that runs to the end of the text, with no blank after it.
  fermer(texte.size());
  pango_layout_set_attributes(l, liste);
  pango_attr_list_unref(liste);
}

}  // namespace

// Un mot de 19 000 caractères prenait plus de 10 s à pango sans ces coupures.
std::string avecCoupures(std::string_view texte) {
  constexpr std::size_t kLongueurMot = 32;
  std::string r;
  r.reserve(texte.size() + texte.size() / 16);
  std::size_t mot = 0;
  std::size_t pos = 0;
  while (pos < texte.size()) {
    const std::size_t debut = pos;
    const char32_t c = lireCodePoint(texte, pos);
    mot = estBlanc(c) ? 0 : mot + 1;
    // The break goes before the 33rd character, which then counts as the first of the next group:
    // a word of 70 characters gets breaks before the 33rd and the 65th.
    if (mot > kLongueurMot) {
      r += "\u200B";
      mot = 1;
    }
    r.append(texte.substr(debut, pos - debut));
  }
  return r;
}

Layout miseEnForme(PangoContext* ctx, std::string_view texte, const StyleTexte& style, double largeur) {
  Layout l(pango_layout_new(ctx));
  DescriptionPolice police(pango_font_description_new());
  pango_font_description_set_family_static(police.get(), "Roboto");
  pango_font_description_set_weight(police.get(), style.gras ? PANGO_WEIGHT_MEDIUM : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(police.get(), style.italique ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(police.get(), style.taille * PANGO_SCALE);
  pango_layout_set_font_description(l.get(), police.get());
  // The floor of 1 matters because pango takes a negative width as no width at all and would stop
  // wrapping.
  pango_layout_set_width(l.get(), static_cast<int>(std::max(1.0, largeur) * PANGO_SCALE));
  pango_layout_set_wrap(l.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(l.get(), style.alignement);
  if (style.interligne > 0) pango_layout_set_line_spacing(l.get(), static_cast<float>(style.interligne));
  const std::string coupe = avecCoupures(texte);
  pango_layout_set_text(l.get(), coupe.data(), static_cast<int>(coupe.size()));
  if (style.motsInsecables) interdireCoupuresDansLesMots(l.get(), coupe);
  return l;
}

double hauteurTexte(PangoLayout* l) {
  PangoRectangle logique;
  pango_layout_get_extents(l, nullptr, &logique);
  return static_cast<double>(logique.height) / PANGO_SCALE;
}

double largeurTexte(PangoLayout* l) {
  PangoRectangle logique;
  pango_layout_get_extents(l, nullptr, &logique);
  return static_cast<double>(logique.width) / PANGO_SCALE;
}

std::string majuscules(std::string_view texte) {
  TexteG m(g_utf8_strup(texte.data(), static_cast<gssize>(texte.size())));
  return m ? std::string(m.get()) : std::string(texte);
}

std::optional<ImagePlacee> ajuster(std::optional<ImageDocument> image, double maxL, double maxH) {
  if (!image) return std::nullopt;
  // The smaller ratio makes both sides fit: 400 × 200 in a box of 100 × 100 gives 0.25, so 100 ×
  // 50. Nothing caps the ratio at 1, so a small image is enlarged.
  const double echelle = std::min(maxL / image->largeur, maxH / image->hauteur);
  ImagePlacee p;
  p.largeur = image->largeur * echelle;
  p.hauteur = image->hauteur * echelle;
  p.image = std::make_shared<ImageDocument>(std::move(*image));
  return p;
}

void peindre(cairo_t* cr, const ImagePlacee& p, double x, double y) {
  cairo_surface_t* s = p.image->surface.get();
  const double l = cairo_image_surface_get_width(s);
  const double h = cairo_image_surface_get_height(s);
  cairo_save(cr);
  // Translating before scaling keeps x and y in page units; the scale then turns the image's
  // pixels into its displayed size.
  cairo_translate(cr, x, y);
  cairo_scale(cr, p.largeur / l, p.hauteur / h);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

cairo_status_t ecrireFlux(void* fermeture, const unsigned char* donnees, unsigned int longueur) {
  static_cast<std::string*>(fermeture)->append(reinterpret_cast<const char*>(donnees), longueur);
  return CAIRO_STATUS_SUCCESS;
}

Resultat<void> terminerPdf(Cairo& cr, Surface& surface) {
  // Read before the reset, since the context holding this status is then gone. The context is
  // released before the surface is finished, and finishing writes out the rest of the PDF.
  const cairo_status_t etat = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  const cairo_status_t etatSurface = cairo_surface_status(surface.get());
  if (etat != CAIRO_STATUS_SUCCESS || etatSurface != CAIRO_STATUS_SUCCESS)
    return erreur(CodeErreur::Interne, std::string("Erreur du moteur PDF : ") +
                                           cairo_status_to_string(etat != CAIRO_STATUS_SUCCESS ? etat : etatSurface));
  return {};
}

}  // namespace korvan::detail

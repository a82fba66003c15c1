/*
 * Lays out an A4 request, then draws it as a PDF, in two passes. MiseEnPage::executer stacks the
 * blocks from top to bottom: each one receives the current y, records what to draw on the current
 * page and returns the y below itself. Drawing starts once all pages exist, because the footer
 * shows the total. The table placements point to rows owned by MiseEnPage, so that object must
 * outlive the drawing, and the engine's lock is held from the first measurement to the last page.
 * compterPages runs the first pass alone.
 */
#include "core/documents/rendu_pdf.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/commun/texte.h"
#include "core/commun/utf8.h"
#include "core/documents/detail/cairo_raii.h"
#include "core/documents/detail/dessin.h"
#include "core/documents/geometrie.h"
#include "core/documents/images.h"
#include "core/documents/moteur_texte.h"

namespace korvan {
namespace {

using detail::ajuster;
using detail::Couleur;
using detail::couleur;
using detail::filet;
using detail::hauteurTexte;
using detail::largeurTexte;
using detail::ImagePlacee;
using detail::Layout;
using detail::majuscules;
using detail::miseEnForme;
using detail::peindre;
using detail::rectangle;
using detail::rgb;
using detail::StyleTexte;

// ---- Couleurs et mesures fixes ----------------------------------------------------------------
constexpr Couleur kBleu = rgb(0x1D3F91);
constexpr Couleur kOr = rgb(0xE8A808);
constexpr Couleur kEncre = rgb(0x111318);
constexpr Couleur kArdoise = rgb(0x334155);
constexpr Couleur kGrisSignature = rgb(0x475569);
constexpr Couleur kGrisPied = rgb(0x5A6070);
constexpr Couleur kFiletFonce = rgb(0x64748B);
constexpr Couleur kFiletClair = rgb(0x94A3B8);
constexpr Couleur kBlanc = rgb(0xFFFFFF);
constexpr Couleur kZebre = rgb(0xF8FAFC);
constexpr Couleur kFondTotaux = rgb(0xE4E7EC);

constexpr double kLargeurLogo = 108, kLogoMaxL = 96, kLogoMaxH = 54, kEcartColonnes = 10;
constexpr double kLargeurSignature = 240;
// Parts de la hauteur utile au-delà desquelles un bloc est rogné (textes démesurés).
constexpr double kPartEnteteDocument = 0.45, kPartTitre = 0.2, kPartEnteteTableau = 1.0 / 3.0, kPartSignature = 0.6;

// ---- Texte -------------------------------------------------------------------------------------
PangoAlignment versPango(AlignementH h) {
  switch (h) {
    case AlignementH::Gauche: return PANGO_ALIGN_LEFT;
    case AlignementH::Centre: return PANGO_ALIGN_CENTER;
    case AlignementH::Droite: return PANGO_ALIGN_RIGHT;
  }
  return PANGO_ALIGN_LEFT;
}

// Bas de chaque ligne, en points depuis le haut du texte : les seuls endroits où une cellule
// peut être coupée sans trancher une ligne.
std::vector<double> basDesLignes(PangoLayout* l) {
  std::vector<double> bas;
  PangoLayoutIter* it = pango_layout_get_iter(l);
  do {
    PangoRectangle logique;
    pango_layout_iter_get_line_extents(it, nullptr, &logique);
    // Pango gives line extents in its own units, relative to the top of the layout; dividing by
    // PANGO_SCALE brings them back to points.
    bas.push_back(static_cast<double>(logique.y + logique.height) / PANGO_SCALE);
  } while (pango_layout_iter_next_line(it));
  pango_layout_iter_free(it);
  return bas;
}

// ---- Tableau -----------------------------------------------------------------------------------
enum class GenreRangee { Entete, Corps, Totaux };

// The layout measured during pagination is kept and drawn as is, so the drawn text cannot wrap
// differently from the measured one.
struct CelluleMiseEnPage {
  Layout texte;
  double dessus = 0;  // espace ajouté par l'alignement vertical
  double contenu = 0; // dessus + texte + dessous
  std::vector<double> coupures;  // calculées seulement pour une rangée coupée
};

// hauteur includes the vertical padding above and below the tallest cell, whereas contenu in a
// cell does not.
struct Rangee {
  GenreRangee genre = GenreRangee::Corps;
  std::size_t indexCorps = 0;  // rang dans le corps (zébrure des 2e, 4e…)
  std::vector<CelluleMiseEnPage> cellules;
  double hauteur = 0;
};

// Une rangée (ou un morceau de rangée coupée) posée sur une page.
struct Placement {
  // Not owned: points to entete_ or to an element of corps_ in MiseEnPage, neither of which may
  // move while pages are in use.
  const Rangee* rangee = nullptr;
  double y = 0, hauteur = 0;
  std::vector<double> debut, fin;  // par cellule, en points du contenu ; vides : rangée entière
  bool derniere = false;            // la dernière rangée du tableau, finie sur cette page
};

// The part of the table carried by one page. yHaut is also the y of the header, the first
// placement.
struct MorceauTableau {
  double yHaut = 0;
  std::vector<Placement> rangees;  // l'en-tête d'abord
};

// The recorded closures run in order, before the table of the same page is drawn.
struct Page {
  std::vector<std::function<void(cairo_t*)>> dessins;
  std::optional<MorceauTableau> tableau;
};

struct Espacement {
  double horizontal, vertical;
};

// Portrait takes half a point off the horizontal padding but keeps at least 3.5: Normal gives 4.5,
// Confort 7, and Compact stays at 3.5 instead of dropping to 3.
Espacement espacement(Densite d, Orientation o) {
  double h = 5, v = 4.8;
  if (d == Densite::Compact) h = 3.5, v = 3;
  if (d == Densite::Confort) h = 7.5, v = 7.2;
  return {o == Orientation::Paysage ? h : std::max(3.5, h - 0.5), v};
}

// Espace ajouté au-dessus et au-dessous du texte par l'alignement vertical de la cellule.
std::pair<double, double> espaceVertical(const std::optional<AlignementCellule>& a) {
  if (!a || !a->v) return {0, 0};
  const Densite pad = a->pad.value_or(Densite::Normal);
  // Haut and Bas add the same total, 2c, on opposite sides: with Normal, Bas gives 5 points above
  // and Haut 5 below. Milieu adds space only with Confort. The result does not depend on the row
  // height, which is not known yet when this is called.
  const double c = pad == Densite::Confort ? 4 : pad == Densite::Compact ? 1.5 : 2.5;
  switch (*a->v) {
    case AlignementV::Haut: return {0, 2 * c};
    case AlignementV::Bas: return {2 * c, 0};
    case AlignementV::Milieu: return pad == Densite::Confort ? std::pair{c, c} : std::pair{0.0, 0.0};
  }
  return {0, 0};
}

// ---- Mise en page ------------------------------------------------------------------------------
class MiseEnPage {
 public:
  // bas_ is the lowest y a block may reach and hauteurUtile_ the space from the top margin to it:
  // in portrait 841.89 - 42 = 799.89, then 799.89 - 28 = 771.89. The request is held by reference
  // and must outlive this object.
  MiseEnPage(PangoContext* ctx, const DemandeDocumentA4& d)
      : ctx_(ctx), d_(d), g_(geometrieA4(d.orientation)), x0_(g_.margePt), largeur_(g_.largeurUtilePt),
        bas_(g_.hauteurPt - g_.margeBasPt), hauteurUtile_(bas_ - g_.margePt) {}

  // Meant for a single call per object: the column and row vectors are appended to, and the pages
  // are moved out at the end.
  Resultat<std::vector<Page>> executer() {
    nouvellePage();
    double y = g_.margePt;
    y = bande(y);
    y = enteteDocument(y);
    y = doubleFilet(y);
    y = titre(y);
    if (!d_.entetes.empty()) {
      auto fin = tableau(y);
      if (!fin) return fin.err();
      y = fin.valeur();
    }
    if (!rogner(d_.mentionFinale).empty()) y = mentionFinale(y);
    if (d_.signable) y = signature(y);
    // pageSuivante enforces the limit during the table, but the final mention and the signature
    // add pages through nouvellePage, which does not check; this test covers them.
    if (pages_.size() > kPagesMax) return erreur(CodeErreur::Invalide, kMessageTropDePages);
    return std::move(pages_);
  }

 private:
  Page& page() { return pages_.back(); }
  void nouvellePage() { pages_.emplace_back(); }
  // The closure runs long after the method that built it has returned, so it must capture its
  // values by copy, not references to locals.
  void dessiner(std::function<void(cairo_t*)> f) { page().dessins.push_back(std::move(f)); }

  // Texte posé en (x, y), rogné à `hauteurMax` quand il la dépasse.
  void poserTexte(std::shared_ptr<PangoLayout> l, double x, double y, Couleur c, double largeur, double hauteurMax) {
    // Decided at layout time. The clip is set only when the text overflows, so text that fits is
    // drawn without one.
    const bool rogne = hauteurTexte(l.get()) > hauteurMax;
    dessiner([l, x, y, c, largeur, hauteurMax, rogne](cairo_t* cr) {
      cairo_save(cr);
      if (rogne) {
        cairo_rectangle(cr, x, y, largeur, hauteurMax);
        cairo_clip(cr);
      }
      couleur(cr, c);
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, l.get());
      cairo_restore(cr);
    });
  }

  // std::function needs copyable closures, which a uniquely owned Layout would prevent; shared
  // ownership solves that and keeps the same deleter.
  std::shared_ptr<PangoLayout> partage(Layout l) { return {l.release(), detail::LibererObjet{}}; }

  double bande(double y) {
    // Rounded to a whole point so both colours meet on a clean edge: in portrait 0.74 × 539 =
    // 398.86 becomes 399, leaving 140 for the second colour.
    const double gauche = std::round(0.74 * largeur_);
    const double x = x0_, l = largeur_;
    dessiner([x, y, gauche, l](cairo_t* cr) {
      rectangle(cr, x, y, gauche, 5, kBleu);
      rectangle(cr, x + gauche, y, l - gauche, 5, kOr);
    });
    return y + 5 + 10;
  }

  double enteteDocument(double y) {
    const auto& s = d_.structure;
    // Two equal side columns around the logo column: in portrait (539 - 108 - 20) / 2 = 205.5
    // points each.
    const double laterale = (largeur_ - kLargeurLogo - 2 * kEcartColonnes) / 2;
    const double plafond = kPartEnteteDocument * hauteurUtile_;

    std::string gauche;
    const auto ajouterLigne = [](std::string& bloc, std::string_view ligne) {
      if (rogner(ligne).empty()) return;
      if (!bloc.empty()) bloc += '\n';
      bloc += ligne;
    };
    ajouterLigne(gauche, s.nomOrganisme);
    for (const auto& n : s.niveaux) ajouterLigne(gauche, n);
    std::string droite;
    std::size_t lignesMentions = 0;
    std::size_t debut = 0;
    // The <= lets the last segment through even when it has no newline after it; debut then
    // becomes size + 1 and the loop ends. Blank lines are dropped and do not count towards the
    // limit, nor do the reference and date lines added afterwards.
    while (debut <= s.mentionsDroite.size() && lignesMentions < kLignesEnteteMax) {
      const std::size_t fin = std::min(s.mentionsDroite.find('\n', debut), s.mentionsDroite.size());
      const std::string_view ligne = std::string_view(s.mentionsDroite).substr(debut, fin - debut);
      if (!rogner(ligne).empty()) ++lignesMentions;
      ajouterLigne(droite, ligne);
      debut = fin + 1;
    }
    if (!d_.reference.empty()) ajouterLigne(droite, "Réf. : " + d_.reference);
    ajouterLigne(droite, "Date : " + d_.dateDocument);

    double hauteur = 0;
    if (!gauche.empty()) {
      auto l = partage(miseEnForme(ctx_, gauche, {9.5, true}, laterale));
      const double h = std::min(hauteurTexte(l.get()), plafond);
      poserTexte(l, x0_, y, kBleu, laterale, plafond);
      hauteur = std::max(hauteur, h);
    }
    {
      // No emptiness test as for the left block: the date line always puts at least its label
      // here.
      auto l = partage(miseEnForme(ctx_, droite, {8.5, false, false, PANGO_ALIGN_RIGHT}, laterale));
      const double h = std::min(hauteurTexte(l.get()), plafond);
      poserTexte(l, x0_ + largeur_ - laterale, y, kArdoise, laterale, plafond);
      hauteur = std::max(hauteur, h);
    }
    if (s.afficherLogo && !s.logoDataUrl.empty()) {
      // An unreadable logo yields no value and is skipped, while its column stays reserved, so the
      // side blocks keep their positions.
      if (auto logo = ajuster(lireImageDataUrl(s.logoDataUrl), kLogoMaxL, kLogoMaxH)) {
        const double x = x0_ + laterale + kEcartColonnes + (kLargeurLogo - logo->largeur) / 2;
        dessiner([p = *logo, x, y](cairo_t* cr) { peindre(cr, p, x, y); });
        hauteur = std::max(hauteur, logo->hauteur);
      }
    }
    return y + hauteur + 10;
  }

  double doubleFilet(double y) {
    const double x = x0_, l = largeur_;
    // Lines are centred on their y, so the first sits half its 1.5 thickness below the top. The
    // return value adds half of the second line, 0.4, before the gap: the whole block advances y
    // by 18.15.
    const double y1 = y + 0.75, y2 = y1 + 3;
    dessiner([x, l, y1, y2](cairo_t* cr) {
      filet(cr, x, y1, x + l, y1, 1.5, kBleu);
      filet(cr, x, y2, x + l, y2, 0.8, kOr);
    });
    return y2 + 0.4 + 14;
  }

  double titre(double y) {
    const std::string t = majuscules(d_.titre);
    auto l = partage(miseEnForme(ctx_, t, {13.5, true, false, PANGO_ALIGN_CENTER}, largeur_));
    // In portrait the title may take 0.2 × 771.89, about 154 points; beyond that it is clipped,
    // and the returned y counts only the visible part.
    const double plafond = kPartTitre * hauteurUtile_;
    const double h = std::min(hauteurTexte(l.get()), plafond);
    poserTexte(l, x0_, y, kEncre, largeur_, plafond);
    return y + h + 12;
  }

  // -- mention finale (somme arrêtée en toutes lettres) : sous le tableau, page suivante si
  // elle n'y tient plus --
  double mentionFinale(double y) {
    auto l = partage(miseEnForme(ctx_, d_.mentionFinale, {9.5, false, true}, largeur_));
    // Capped at the usable height so that, once moved to a fresh page, the block fits there
    // whatever its length. The 10-point gap is dropped in that case.
    const double h = std::min(hauteurTexte(l.get()), hauteurUtile_);
    y += 10;
    if (y + h > bas_) {
      nouvellePage();
      y = g_.margePt;
    }
    poserTexte(l, x0_, y, kEncre, largeur_, hauteurUtile_);
    return y + h;
  }

  // -- tableau --
  Rangee rangee(GenreRangee genre, const std::vector<std::string>& textes,
                const std::vector<std::optional<AlignementCellule>>* alignements) {
    // The header count sets the number of columns; textes, the column alignments and largeurs_
    // must hold at least that many entries, since they are indexed without a check.
    const std::size_t n = d_.entetes.size();
    Rangee r;
    r.genre = genre;
    for (std::size_t i = 0; i < n; ++i) {
      const std::optional<AlignementCellule> a =
          alignements && i < alignements->size() ? (*alignements)[i] : std::nullopt;
      // The cell's own alignment wins, then the column's, then left.
      const AlignementH h = a && a->h ? *a->h : d_.alignements[i].value_or(AlignementH::Gauche);
      const auto [dessus, dessous] = espaceVertical(a);
      StyleTexte style{taillePolice_, genre != GenreRangee::Corps, false, versPango(h)};
      const double utile = largeurs_[i] - 2 * espace_.horizontal;
      CelluleMiseEnPage c;
      if (genre == GenreRangee::Entete) {
        c.texte = miseEnForme(ctx_, textes[i], style, utile);
      } else {
        c.texte = celluleSansMotCoupe(textes[i], style, utile);
      }
      c.dessus = dessus;
      c.contenu = dessus + hauteurTexte(c.texte.get()) + dessous;
      // The tallest cell sets the row height. The requested minimum is applied further down to
      // body rows only, not to the header or totals.
      r.hauteur = std::max(r.hauteur, c.contenu + 2 * espace_.vertical);
      r.cellules.push_back(std::move(c));
    }
    if (genre == GenreRangee::Corps) r.hauteur = std::max(r.hauteur, d_.hauteurMinRangeePt);
    return r;
  }

  // Cellule du corps ou des totaux : un code ou un montant ne se coupe jamais en deux lignes.
  // Un mot plus large que la colonne réduit la taille du texte de la cellule (jusqu'à 60 %) ;
  // plus large encore, il se coupe entre deux caractères plutôt que de sortir de sa case.
  Layout celluleSansMotCoupe(const std::string& texte, StyleTexte style, double utile) {
    constexpr double kReductionMax = 0.6;
    style.motsInsecables = true;
    Layout l = miseEnForme(ctx_, texte, style, utile);
    const double large = largeurTexte(l.get());
    if (large <= utile + 0.01) return l;
    const double taille = style.taille;
    // Size 9 in a 50-point cell: a text 60 wide gives 9 × 50 / 60 × 0.98 = 7.35. A text 100 wide
    // would give 4.41, raised to the floor of 5.4; it still measures about 60, so the code below
    // returns to size 9 and allows breaks inside words. The 0.01 in the tests absorbs rounding.
    style.taille = std::max(taille * kReductionMax, taille * utile / large * 0.98);
    l = miseEnForme(ctx_, texte, style, utile);
    if (largeurTexte(l.get()) <= utile + 0.01) return l;
    style.taille = taille;
    style.motsInsecables = false;
    return miseEnForme(ctx_, texte, style, utile);
  }

  void commencerMorceau(double y) {
    // Each piece reopens with the same measured header, so entete_ and hauteurEntete_ must be set
    // before the first call.
    page().tableau = MorceauTableau{y, {}};
    page().tableau->rangees.push_back(Placement{&entete_, y, hauteurEntete_, {}, {}, false});
  }

  // True while the current page's table holds nothing but its header. tableau() uses it to avoid
  // leaving a page with a header alone.
  bool morceauSansCorps() const { return pages_.back().tableau && pages_.back().tableau->rangees.size() <= 1; }

  // Stops as soon as the limit is crossed, before more rows are measured, and otherwise returns
  // the y just below the repeated header.
  Resultat<double> pageSuivante() {
    nouvellePage();
    if (pages_.size() > kPagesMax) return erreur(CodeErreur::Invalide, kMessageTropDePages);
    commencerMorceau(g_.margePt);
    return g_.margePt + hauteurEntete_;
  }

  Resultat<double> tableau(double y) {
    const std::size_t n = d_.entetes.size();
    // More columns mean smaller text: 8 points from 8 columns in landscape, 8.2 from 6 columns in
    // portrait.
    taillePolice_ = d_.orientation == Orientation::Paysage ? (n >= 8 ? 8.0 : 8.5) : (n >= 6 ? 8.2 : 9.0);
    espace_ = espacement(d_.densite, d_.orientation);
    double x = x0_;
    for (std::size_t i = 0; i < n; ++i) {
      // Column widths arrive as fractions of the usable width: 0.25 gives 134.75 points in
      // portrait.
      largeurs_.push_back(largeur_ * d_.largeurs[i]);
      x_.push_back(x);
      x += largeurs_.back();
    }
    entete_ = rangee(GenreRangee::Entete, d_.entetes, &d_.alignementsEntetes);
    // With the header held to a third of the usable height, about 257 points in portrait, at least
    // two thirds of a page remain for rows. A taller header is clipped when drawn.
    hauteurEntete_ = std::min(entete_.hauteur, kPartEnteteTableau * hauteurUtile_);

    // Mesurées une à une au fil de la pagination et gardées (le dessin reprend exactement ces
    // mises en forme) : un document qui dépasse la limite de pages ou de temps s'arrête là, sans
    // avoir mesuré les rangées suivantes. La réserve garde leurs adresses.
    const std::size_t total = d_.lignes.size() + (d_.ligneTotaux.empty() ? 0 : 1);
    corps_.reserve(total);
    // Appends at the end whatever k is, so it must be called with k equal to corps_.size(), in
    // increasing order.
    const auto mesurer = [&](std::size_t k) -> Rangee& {
      if (k < d_.lignes.size()) {
        corps_.push_back(rangee(GenreRangee::Corps, d_.lignes[k], &d_.alignementsCellules[k]));
        corps_.back().indexCorps = k;
      } else {
        corps_.push_back(rangee(GenreRangee::Totaux, d_.ligneTotaux, nullptr));
      }
      return corps_.back();
    };
    if (total > 0) mesurer(0);

    // L'en-tête du tableau ne reste jamais seul en bas de la première page.
    const double premiere = corps_.empty() ? 0 : std::min(corps_.front().hauteur, bas_ - g_.margePt - hauteurEntete_);
    // A first row taller than an empty page was reduced above to exactly that page's body space,
    // so it also triggers the move to a fresh page. Already at the top margin, moving would only
    // leave a blank page.
    if (y + hauteurEntete_ + premiere > bas_ && y > g_.margePt) {
      nouvellePage();
      y = g_.margePt;
    }
    commencerMorceau(y);
    y += hauteurEntete_;
    const double corpsPageVide = bas_ - g_.margePt - hauteurEntete_;
    // Pages voulues par la demande (celles de l'aperçu) : rangées qui commencent une page.
    std::vector<bool> debutDePage(total, false);
    std::size_t cumul = 0;
    // Counts of 10, 15 and 5 mark rows 10 and 25 as page starts. The last count is left out
    // because it ends the table rather than opening a page.
    for (std::size_t i = 0; i + 1 < d_.rangeesParPage.size(); ++i) {
      cumul += d_.rangeesParPage[i];
      if (cumul < debutDePage.size()) debutDePage[cumul] = true;
    }
    for (std::size_t k = 0; k < total; ++k) {
      // Checked before each row is measured, so an expired limit stops the work here rather than
      // after the whole table.
      if (renduHorsDelai()) return erreur(CodeErreur::Invalide, kMessageRenduTropLong);
      Rangee& r = k < corps_.size() ? corps_[k] : mesurer(k);
      const bool derniere = k + 1 == total;
      // A requested break is ignored when no row follows the header yet, for example when an
      // automatic break has just occurred.
      if (debutDePage[k] && !morceauSansCorps()) {
        auto suite = pageSuivante();
        if (!suite) return suite.err();
        y = suite.valeur();
      }
      if (r.hauteur > bas_ - y) {
        // Move on if the row would fit on an empty page, or if this page already has rows. A row
        // too tall for any page, sitting right under the header, stays here to be cut.
        if (r.hauteur <= corpsPageVide || !morceauSansCorps()) {
          auto suite = pageSuivante();
          if (!suite) return suite.err();
          y = suite.valeur();
        }
      }
      // Tested again because y may have changed; what still does not fit is taller than an empty
      // page's body.
      if (r.hauteur <= bas_ - y) {
        page().tableau->rangees.push_back(Placement{&r, y, r.hauteur, {}, {}, derniere});
        y += r.hauteur;
        continue;
      }
      auto fin = couper(r, y, derniere);
      if (!fin) return fin.err();
      y = fin.valeur();
    }
    // Rangée finale (ou en-tête seul) : filet du bas de tableau.
    page().tableau->rangees.back().derniere = true;
    return y;
  }

  // Rangée plus haute qu'une page : morceaux coupés entre deux lignes, page après page.
  Resultat<double> couper(Rangee& r, double y, bool derniere) {
    // Cut positions are measured from the top of the cell content, hence the added dessus. The
    // full content height comes last so that the space below the text is consumed too and the cell
    // can be seen as finished.
    for (auto& c : r.cellules) {
      c.coupures.clear();
      for (double b : basDesLignes(c.texte.get())) c.coupures.push_back(c.dessus + b);
      c.coupures.push_back(c.contenu);
    }
    // Progress is kept per cell, because the cells of one row may have lines at different heights.
    std::vector<double> debut(r.cellules.size(), 0.0);
    while (true) {
      // Each piece carries its own padding above and below, so that much is taken off the room
      // left on the page.
      const double dispo = bas_ - y - 2 * espace_.vertical;
      std::vector<double> fin(r.cellules.size());
      double haut = 0;
      bool fini = true;
      for (std::size_t i = 0; i < r.cellules.size(); ++i) {
        const auto& c = r.cellules[i];
        double f = debut[i];
        // Keeps the lowest line end that fits. With 12-point lines, 700 points available and 1500
        // of content, the cuts fall at 696, then 1392 (limit 1396), then 1500.
        for (double b : c.coupures)
          if (b <= debut[i] + dispo) f = std::max(f, b);
        // Aucune ligne entière ne tient : coupe au bord, pour avancer quand même.
        if (f <= debut[i] && debut[i] < c.contenu) f = std::min(c.contenu, debut[i] + std::max(dispo, 1.0));
        fin[i] = f;
        haut = std::max(haut, f - debut[i]);
        if (f < c.contenu) fini = false;
      }
      const double h = haut + 2 * espace_.vertical;
      // The start and end positions are copied into the placement, since debut is overwritten for
      // the next page. Only the final piece of the table's last row is marked as last.
      page().tableau->rangees.push_back(Placement{&r, y, h, debut, fin, derniere && fini});
      y += h;
      // The returned y lies just under the last piece, so the following rows continue on the same
      // page.
      if (fini) return y;
      debut = fin;
      auto suite = pageSuivante();
      if (!suite) return suite.err();
      y = suite.valeur();
    }
  }

  // -- signature --
  double signature(double y) {
    const auto& s = d_.structure;
    const double l = kLargeurSignature;
    struct Element {
      std::shared_ptr<PangoLayout> texte;
      Couleur c;
      double y;
    };
    // Offsets are relative to the top of the block: its place on the page is known only once the
    // total height has been added up.
    std::vector<Element> textes;
    std::vector<std::pair<ImagePlacee, double>> images;  // image, abscisse dans la colonne
    double yImages = 0;
    double h = 0;
    // Advances h by the space before, records the text at that offset, then adds its measured
    // height and the space after. Calls must therefore follow the visual order.
    const auto ajouter = [&](std::string_view t, StyleTexte st, Couleur c, double avant, double apres) {
      st.alignement = PANGO_ALIGN_CENTER;
      auto lay = partage(miseEnForme(ctx_, t, st, l));
      h += avant;
      textes.push_back({lay, c, h});
      h += hauteurTexte(lay.get()) + apres;
    };
    const std::string ville = rogner(s.villeSignature).empty() ? "________" : s.villeSignature;
    ajouter("Fait à " + ville + ", le " + d_.dateDocument, {8.5}, kGrisSignature, 0, 5);
    ajouter(rogner(s.signataireFonction).empty() ? std::string("Le Responsable") : s.signataireFonction, {10, true},
            kEncre, 0, 8);

    std::optional<ImagePlacee> sig, cachet;
    if (s.apposerSignature && !s.signatureDataUrl.empty()) sig = ajuster(lireImageDataUrl(s.signatureDataUrl), 105, 64);
    if (s.apposerCachet && !s.cachetDataUrl.empty()) cachet = ajuster(lireImageDataUrl(s.cachetDataUrl), 72, 72);
    // An image that was requested but could not be read counts as absent; if neither remains, the
    // block falls back to the label with blank space around it.
    if (sig || cachet) {
      // Images of width 105 and 72 with the 8-point gap total 185, so the first starts at (240 -
      // 185) / 2 = 27.5 and the second at 140.5.
      const double total = (sig ? sig->largeur : 0) + (cachet ? cachet->largeur : 0) + (sig && cachet ? 8 : 0);
      double x = (l - total) / 2;
      h += 2;
      yImages = h;
      double haut = 0;
      for (auto* p : {&sig, &cachet}) {
        if (!*p) continue;
        images.emplace_back(**p, x);
        x += (*p)->largeur + 8;
        haut = std::max(haut, (*p)->hauteur);
      }
      h += haut + 6;
      ajouter("Signature importée", {7, false, true}, kFiletFonce, 0, 4);
    } else {
      ajouter("Signature et cachet", {8}, kGrisPied, 18, 32);
    }
    std::string nom;
    for (const std::string* partie : {&s.signataireTitre, &s.signataireNom}) {
      // Blank parts are skipped, so a missing title or name leaves no stray space, and no line is
      // added when both are missing.
      if (rogner(*partie).empty()) continue;
      if (!nom.empty()) nom += ' ';
      nom += *partie;
    }
    if (!nom.empty()) ajouter(nom, {10, true}, kBleu, 0, 0);

    const double plafond = kPartSignature * hauteurUtile_;
    // Capped at 60 % of the usable height, about 463 points in portrait, so the block fits on a
    // fresh page; the excess is clipped when drawn.
    const double hauteurBloc = std::min(h, plafond);
    y += 22;
    if (y + hauteurBloc > bas_) {
      nouvellePage();
      y = g_.margePt;
    }
    const double x = x0_ + largeur_ - l;
    // The lists are copied into the closure, which shares ownership of the text layouts after this
    // method returns.
    dessiner([textes, images, x, y, yImages, hauteurBloc, l, rogne = h > plafond](cairo_t* cr) {
      cairo_save(cr);
      if (rogne) {
        cairo_rectangle(cr, x, y, l, hauteurBloc);
        cairo_clip(cr);
      }
      for (const auto& [p, dx] : images) peindre(cr, p, x + dx, y + yImages);
      for (const auto& e : textes) {
        couleur(cr, e.c);
        cairo_move_to(cr, x, y + e.y);
        pango_cairo_show_layout(cr, e.texte.get());
      }
      cairo_restore(cr);
    });
    return y + hauteurBloc;
  }

  PangoContext* ctx_;
  const DemandeDocumentA4& d_;
  const GeometrieA4& g_;
  // Initialised in declaration order: hauteurUtile_ is computed from bas_, so bas_ must stay
  // before it.
  const double x0_, largeur_, bas_, hauteurUtile_;
  std::vector<Page> pages_;
  // tableau() replaces this size and the spacing below before any row is measured.
  double taillePolice_ = 9;
  Espacement espace_{4.5, 4.8};
  std::vector<double> largeurs_, x_;
  Rangee entete_;
  double hauteurEntete_ = 0;
  std::vector<Rangee> corps_;  // réservé d'avance : les placements pointent dedans

 public:
  // Dessin d'un morceau de tableau : fonds, textes, puis filets par-dessus.
  void dessinerTableau(cairo_t* cr, const MorceauTableau& m) const {
    const double xFin = x0_ + largeur_;
    // All backgrounds are painted before any text. Striping follows the row's rank in the whole
    // table, so it carries on across pages and a cut row keeps its colour.
    for (const auto& p : m.rangees) {
      const Rangee& r = *p.rangee;
      if (r.genre == GenreRangee::Entete) rectangle(cr, x0_, p.y, largeur_, p.hauteur, kBleu);
      else if (r.genre == GenreRangee::Totaux) rectangle(cr, x0_, p.y, largeur_, p.hauteur, kFondTotaux);
      else if (r.indexCorps % 2 == 1) rectangle(cr, x0_, p.y, largeur_, p.hauteur, kZebre);
    }
    for (const auto& p : m.rangees) {
      const Rangee& r = *p.rangee;
      const bool coupe = !p.debut.empty();
      // A header reduced to its maximum height has no cut positions but still needs clipping,
      // hence the second test.
      const bool rogne = coupe || p.hauteur < r.hauteur;
      couleur(cr, r.genre == GenreRangee::Entete ? kBlanc : kEncre);
      for (std::size_t i = 0; i < r.cellules.size(); ++i) {
        const auto& c = r.cellules[i];
        const double debut = coupe ? p.debut[i] : 0;
        const double visible = coupe ? p.fin[i] - p.debut[i] : p.hauteur - 2 * espace_.vertical;
        // In a cut row, a cell whose text ended on an earlier page has nothing left to show here.
        if (visible <= 0) continue;
        if (rogne) {
          cairo_save(cr);
          cairo_rectangle(cr, x_[i], p.y + espace_.vertical, largeurs_[i], visible);
          cairo_clip(cr);
        }
        // Subtracting debut lifts the text so the first line not yet shown lands at the top of the
        // clip: for a piece covering 696 to 1392, the layout starts 696 points higher and the clip
        // hides the rest.
        cairo_move_to(cr, x_[i] + espace_.horizontal, p.y + espace_.vertical + c.dessus - debut);
        pango_cairo_show_layout(cr, c.texte.get());
        if (rogne) cairo_restore(cr);
      }
    }
    // Square ends extend each line by half its thickness, which closes the corners of the frame.
    // The default is restored at the end because the same context goes on to draw the footer and
    // the next pages.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    const double yBas = m.rangees.back().y + m.rangees.back().hauteur;
    // Filets intérieurs, puis le cadre foncé par-dessus.
    for (std::size_t k = 0; k < m.rangees.size(); ++k) {
      const auto& p = m.rangees[k];
      const double yb = p.y + p.hauteur;
      // The last row's bottom line is left to the dark frame. On a page where the table continues,
      // derniere is false: the light line is drawn and the dark bottom edge is not.
      if (k == 0) filet(cr, x0_, yb, xFin, yb, 0.9, kFiletClair);
      else if (!(k + 1 == m.rangees.size() && p.derniere)) filet(cr, x0_, yb, xFin, yb, 0.65, kFiletClair);
    }
    // Starts at 1 because the left edge of the first column belongs to the frame.
    for (std::size_t i = 1; i < x_.size(); ++i) filet(cr, x_[i], m.yHaut, x_[i], yBas, 0.65, kFiletClair);
    filet(cr, x0_, m.yHaut, xFin, m.yHaut, 0.9, kFiletFonce);
    if (m.rangees.back().derniere) filet(cr, x0_, yBas, xFin, yBas, 0.9, kFiletFonce);
    filet(cr, x0_, m.yHaut, x0_, yBas, 0.9, kFiletFonce);
    filet(cr, xFin, m.yHaut, xFin, yBas, 0.9, kFiletFonce);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }

  void dessinerPied(cairo_t* cr, std::size_t n, std::size_t total) const {
    const std::string texte =
        std::string(g_.format) + " · Page " + std::to_string(n) + " sur " + std::to_string(total);
    Layout l = miseEnForme(ctx_, texte, {7.5, false, false, PANGO_ALIGN_RIGHT}, g_.largeurPt - 2 * 28);
    couleur(cr, kGrisPied);
    // Eight points below the lowest y that blocks may reach, 807.89 in portrait, so the footer
    // stays inside the bottom margin.
    cairo_move_to(cr, 28, g_.hauteurPt - g_.margeBasPt + 8);
    pango_cairo_show_layout(cr, l.get());
  }
};

Resultat<MoteurTexte*> moteur() { return MoteurTexte::obtenir(); }

}  // namespace

Resultat<std::size_t> compterPages(const DemandeDocumentA4& demande) {
  auto m = moteur();
  if (!m) return m.err();
  // Declared before the layout object so that it is released last: the pango layouts are also
  // destroyed with the lock held.
  std::lock_guard verrou((*m)->verrou());
  MiseEnPage mise((*m)->contexte(), demande);
  // Same pagination as the PDF rendering, so the count matches the pages it would produce, and the
  // same page and time limits can make it fail.
  auto pages = mise.executer();
  if (!pages) return pages.err();
  return pages->size();
}

Resultat<DocumentPdf> rendreDocumentPdf(const DemandeDocumentA4& demande) {
  auto m = moteur();
  if (!m) return m.err();
  std::lock_guard verrou((*m)->verrou());
  MiseEnPage mise((*m)->contexte(), demande);
  auto pages = mise.executer();
  if (!pages) return pages.err();

  const GeometrieA4& g = geometrieA4(demande.orientation);
  DocumentPdf doc;
  {
    // cairo streams its output into doc.octets. doc is declared outside this block so that the
    // surface is destroyed first, even on an early return, and cannot write into a buffer that is
    // gone.
    detail::Surface surface(cairo_pdf_surface_create_for_stream(&detail::ecrireFlux, &doc.octets, g.largeurPt, g.hauteurPt));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "KORVAN Tavelor");
    if (!demande.titre.empty()) cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, demande.titre.c_str());
    detail::Cairo cr(cairo_create(surface.get()));
    const std::size_t total = pages->size();
    for (std::size_t i = 0; i < total; ++i) {
      // The time limit is consulted again for each page; once exceeded, the partly written
      // document is discarded and an error returned.
      if (renduHorsDelai()) return erreur(CodeErreur::Invalide, kMessageRenduTropLong);
      const Page& p = (*pages)[i];
      for (const auto& dessin : p.dessins) dessin(cr.get());
      // Reads the rows through the pointers kept in the placements, so mise must still be alive
      // and unmoved here.
      if (p.tableau) mise.dessinerTableau(cr.get(), *p.tableau);
      mise.dessinerPied(cr.get(), i + 1, total);
      cairo_show_page(cr.get());
    }
    if (auto fin = detail::terminerPdf(cr, surface); !fin) return fin.err();
    doc.pages = total;
  }
  return doc;
}

// A request that cannot be read returns its own error before the text engine is even obtained.
Resultat<DocumentPdf> rendreDemandePdf(const Json& json) {
  auto demande = lireDemandeDocument(json);
  if (!demande) return demande.err();
  return rendreDocumentPdf(demande.valeur());
}

}  // namespace korvan

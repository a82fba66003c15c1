/*
 * Turns a JSON request into a checked training title, certificate or diploma, and draws it as an
 * A4 PDF in memory. lireDemandeTitre validates and shortens the fields, the caller adds the
 * application name and version, and rendreTitrePdf does the rest under the text engine's lock.
 * Layout comes before drawing: executer measures a list of blocks and gives each one a page and a
 * height, then the render loop runs the blocks' stored drawing functions and adds a footer that
 * needs the final page count. Pages only point at blocks owned by the layout object, which must
 * therefore outlive them.
 */
#include "core/documents/titre_formation.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <vector>

#include "core/commun/texte.h"
#include "core/commun/utf8.h"
#include "core/documents/detail/dessin.h"
#include "core/documents/editeur.h"
#include "core/documents/images.h"
#include "core/documents/moteur_texte.h"

namespace korvan {
namespace {

using namespace detail;

constexpr Couleur kBleu = rgb(0x1D3F91);
constexpr Couleur kOr = rgb(0xE8A808);
constexpr Couleur kEncre = rgb(0x111318);
constexpr Couleur kArdoise = rgb(0x334155);
constexpr Couleur kGrisTexte = rgb(0x475569);
constexpr Couleur kGrisPied = rgb(0x5A6070);
constexpr Couleur kFilet = rgb(0x94A3B8);
constexpr Couleur kFondLibelle = rgb(0xF8FAFC);

// Page A4 portrait, marges 36 / 32 / 36 / 40 : 523 points utiles.
constexpr double kLargeurPage = 595.28, kHauteurPage = 841.89;
constexpr double kMargeGauche = 36, kMargeHaut = 32, kMargeBas = 40;
constexpr double kLargeur = 523;
// Lowest point a block may reach, 841.89 - 40 = 801.89. The footer is drawn below it, so raising
// this value also moves the footer.
constexpr double kBas = kHauteurPage - kMargeBas;
constexpr double kColonneLogo = 130, kEcartColonnes = 10;
constexpr double kRetrait = 24;  // déclaration et tableau
constexpr double kColonneSignature = 270;

// Counts code points, not bytes, so an accented letter is never split. The "…" comes on top of the
// limit: 501 characters with a limit of 500 give 500 plus "…". Cutting that result again returns
// the same text, which lets rendreTitrePdf repeat the cut on a request already read.
std::string couper(std::string_view texte, std::size_t maxCaracteres) {
  std::size_t pos = 0, n = 0;
  while (pos < texte.size() && n < maxCaracteres) {
    lireCodePoint(texte, pos);
    ++n;
  }
  if (pos >= texte.size()) return std::string(texte);
  return std::string(texte.substr(0, pos)) + "…";
}

// A missing key and a value that is not a string both give an empty string, so the callers refuse
// them through their own checks on type, date or reference.
std::string texte(const Json& j, const char* nom) {
  const auto it = j.find(nom);
  return it != j.end() && it->is_string() ? utf8AvecRemplacement(it->get<std::string>()) : std::string();
}

// Checks the shape only, not the calendar: 31/02/2026 passes. The length test must stay first
// because the fixed indexes that follow rely on it.
bool estDate(std::string_view d) {
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

// Only ASCII characters are accepted, so the byte limit is also a character limit. nomFichierTitre
// puts the reference into a file name unchanged, and this alphabet leaves out slashes, dots and
// spaces.
bool estReference(std::string_view r) {
  if (r.empty() || r.size() > kReferenceMax) return false;
  return std::all_of(r.begin(), r.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Un bloc de la page : sa hauteur, et son dessin au point haut donné.
struct Bloc {
  double avant = 0;  // espace au-dessus (perdu en haut de page)
  // Must match what dessin really draws: executer decides page breaks from this number alone.
  double hauteur = 0;
  double apres = 0;
  // Runs after the method that built the block has returned, so it must capture its layouts and
  // positions by value.
  std::function<void(cairo_t*, double)> dessin;
};

class MiseEnPageTitre {
 public:
  // Keeps a reference to the request and a bare context pointer; both must stay valid until the
  // last page is drawn.
  MiseEnPageTitre(PangoContext* ctx, const DemandeTitre& d) : ctx_(ctx), d_(d) {}

  // Pages de blocs, chacun posé à son ordonnée.
  std::vector<std::vector<std::pair<double, const Bloc*>>> executer() {
    // The order of insertion is the order on the page. Every block must be added before the
    // placement loop, since the pages store addresses inside blocs_ and a later insertion could
    // move them. For the same reason this method is meant for a single call per object.
    blocs_.push_back(bande());
    blocs_.push_back(entete());
    blocs_.push_back(doubleFilet());
    blocs_.push_back(texteCentre(titreTexte(), {17, true}, kBleu, kLargeur, 0, 14));
    blocs_.push_back(texteCentre("Décerné à", {11}, kGrisPied, kLargeur, 0, 6));
    blocs_.push_back(texteCentre(d_.apprenant, {20, true}, kEncre, kLargeur, 0, 18));
    blocs_.push_back(texteCentre(declaration(), {11.5, false, false, PANGO_ALIGN_CENTER, 1.5}, kEncre,
                                 kLargeur - 2 * kRetrait, 0, 24));
    tableau();
    blocs_.push_back(signature());

    std::vector<std::vector<std::pair<double, const Bloc*>>> pages(1);
    double y = kMargeHaut;
    for (const Bloc& b : blocs_) {
      const bool hautDePage = pages.back().empty();
      // The first block of a page starts right at the margin. On page one the band sits at 32, is
      // 8 high and asks for 16 after it, so the header starts at 32 + 8 + 16 = 56.
      double haut = hautDePage ? y : y + b.avant;
      // Le bloc ne se coupe jamais : il passe entier à la page suivante.
      if (!hautDePage && haut + b.hauteur > kBas) {
        pages.emplace_back();
        haut = kMargeHaut;
      }
      pages.back().emplace_back(haut, &b);
      y = haut + b.hauteur + b.apres;
    }
    return pages;
  }

  // Needs the total, so it can only be called once executer has returned.
  void dessinerPied(cairo_t* cr, std::size_t n, std::size_t total) const {
    const std::string droite = "Réf. " + d_.reference + " · Page " + std::to_string(n) + " / " + std::to_string(total);
    const std::string gauche = std::string(kEditeurNom) + " — " + std::string(kEditeurSlogan) + " · " +
                               std::string(kEditeurAssistance);
    // The right-hand text is laid out over the full width and right-aligned, which is why both
    // texts are drawn from the same left margin. Its measured width then decides how much room is
    // left for the other one.
    Layout ld = miseEnForme(ctx_, droite, {7.5, false, false, PANGO_ALIGN_RIGHT}, kLargeur);
    const double largeurDroite = largeurTexte(ld.get());
    // The 12 points keep a gap between the two texts. When the reference is long, the left text is
    // the one shortened, so the reference and page number stay whole.
    Layout lg = miseEnForme(ctx_, gauche, {7.5}, kLargeur - largeurDroite - 12);
    pango_layout_set_ellipsize(lg.get(), PANGO_ELLIPSIZE_END);
    // In Pango a negative height counts lines per paragraph instead of units, and it only acts
    // together with ellipsizing.
    pango_layout_set_height(lg.get(), -1);  // une seule ligne
    const double y = kBas + 8;
    couleur(cr, kGrisPied);
    cairo_move_to(cr, kMargeGauche, y);
    pango_cairo_show_layout(cr, ld.get());
    cairo_move_to(cr, kMargeGauche, y);
    pango_cairo_show_layout(cr, lg.get());
  }

 private:
  std::string titreTexte() const {
    return d_.type == TypeTitre::Certificat ? "CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE"
                                            : "DIPLÔME OFFICIEL KORVAN DE FIN DE FORMATION";
  }

  std::string declaration() const {
    const std::string editeur(kEditeurNom);
    if (d_.type == TypeTitre::Certificat)
      return editeur + " certifie que " + d_.apprenant + " a réussi avec succès le module « " + d_.moduleNom +
             " » de la formation officielle à l'utilisation de " + d_.nomApplication +
             ", avec la note vérifiée de " + texteNote(d_.note) + "/20 (seuil requis : 14/20).";
    return editeur + " certifie que " + d_.apprenant +
           " a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à "
           "l'utilisation de l'application métier " +
           d_.nomApplication + " (v" + d_.version + ").";
  }

  // std::function needs a copyable closure, which a uniquely owned layout would prevent. Ownership
  // moves to a shared pointer with the matching release function, and the layout lives as long as
  // any block that captured it.
  std::shared_ptr<PangoLayout> partage(Layout l) { return {l.release(), LibererObjet{}}; }

  Bloc bande() {
    Bloc b;
    b.hauteur = 8;
    b.apres = 16;
    b.dessin = [](cairo_t* cr, double y) {
      rectangle(cr, kMargeGauche, y, 390, 8, kBleu);
      rectangle(cr, kMargeGauche + 390, y, kLargeur - 390, 8, kOr);
    };
    return b;
  }

  Bloc entete() {
    // Two equal side columns around the logo: (523 - 130 - 20) / 2 = 186.5 points each.
    const double laterale = (kLargeur - kColonneLogo - 2 * kEcartColonnes) / 2;
    struct Ligne {
      std::shared_ptr<PangoLayout> l;
      Couleur c;
      double y;
    };
    std::vector<Ligne> lignes;
    double hg = 0;
    auto nom = partage(miseEnForme(ctx_, kEditeurNom, {16, true}, laterale));
    lignes.push_back({nom, kBleu, hg});
    hg += hauteurTexte(nom.get());
    auto slogan = partage(miseEnForme(ctx_, kEditeurSlogan, {8.5, false, true}, laterale));
    lignes.push_back({slogan, kGrisTexte, hg});
    hg += hauteurTexte(slogan.get()) + 3;
    auto wa = partage(miseEnForme(ctx_, "WhatsApp officiel : " + std::string(kEditeurAssistance), {8.5}, laterale));
    lignes.push_back({wa, kArdoise, hg});
    hg += hauteurTexte(wa.get());

    // Left edge of the right column, 36 + 523 - 186.5 = 372.5, which is 10 points after the logo
    // column ends at 362.5.
    const double xd = kMargeGauche + kLargeur - laterale;
    std::vector<Ligne> droite;
    double hd = 0;
    auto ref = partage(miseEnForme(ctx_, "Réf. : " + d_.reference, {9, true, false, PANGO_ALIGN_RIGHT}, laterale));
    droite.push_back({ref, kEncre, hd});
    hd += hauteurTexte(ref.get());
    for (const std::string& t : {"Réussite : " + d_.dateReussite, "Délivré le : " + d_.dateDelivrance}) {
      auto l = partage(miseEnForme(ctx_, t, {8.5, false, false, PANGO_ALIGN_RIGHT}, laterale));
      droite.push_back({l, kArdoise, hd});
      hd += hauteurTexte(l.get());
    }
    // The logo is optional: when it can't be obtained its height counts as 0, its column stays
    // blank and the texts keep their places.
    auto logo = ajuster(lireImage(logoEditeurPng()), 120, 60);
    const double hl = logo ? logo->hauteur : 0;

    Bloc b;
    // The tallest of the three columns sets the height, so a side text that wraps onto more lines
    // pushes the rest of the page down.
    b.hauteur = std::max({hg, hd, hl});
    b.apres = 14;
    b.dessin = [lignes, droite, logo, laterale, xd](cairo_t* cr, double y) {
      for (const auto& l : lignes) {
        couleur(cr, l.c);
        cairo_move_to(cr, kMargeGauche, y + l.y);
        pango_cairo_show_layout(cr, l.l.get());
      }
      for (const auto& l : droite) {
        couleur(cr, l.c);
        cairo_move_to(cr, xd, y + l.y);
        pango_cairo_show_layout(cr, l.l.get());
      }
      if (logo) peindre(cr, *logo, kMargeGauche + laterale + kEcartColonnes + (kColonneLogo - logo->largeur) / 2, y);
    };
    return b;
  }

  Bloc doubleFilet() {
    Bloc b;
    // Bottom edge of the gold line: it is centred at 3.9 and 0.9 thick, so it ends at 3.9 + 0.45 =
    // 4.35.
    b.hauteur = 0.9 + 3 + 0.45;
    b.apres = 26;
    b.dessin = [](cairo_t* cr, double y) {
      filet(cr, kMargeGauche, y + 0.9, kMargeGauche + kLargeur, y + 0.9, 1.8, kBleu);
      filet(cr, kMargeGauche, y + 3.9, kMargeGauche + kLargeur, y + 3.9, 0.9, kOr);
    };
    return b;
  }

  // Overrides the alignment given in the style, which is a copy, so the caller's value is
  // untouched.
  Bloc texteCentre(const std::string& t, StyleTexte style, Couleur c, double largeur, double avant, double apres) {
    style.alignement = PANGO_ALIGN_CENTER;
    auto l = partage(miseEnForme(ctx_, t, style, largeur));
    Bloc b;
    b.avant = avant;
    b.hauteur = hauteurTexte(l.get());
    b.apres = apres;
    // Centres a column narrower than the page width. The declaration is 475 wide, so it starts at
    // 36 + 24 = 60.
    const double x = kMargeGauche + (kLargeur - largeur) / 2;
    b.dessin = [l, c, x](cairo_t* cr, double y) {
      couleur(cr, c);
      cairo_move_to(cr, x, y);
      pango_cairo_show_layout(cr, l.get());
    };
    return b;
  }

  // Une rangée par bloc : une rangée ne se coupe pas, le tableau peut changer de page entre deux.
  void tableau() {
    // 523 - 48 = 475 points, split into two columns of 237.5. Text is laid out 16 points narrower
    // than its column, 8 for each side.
    const double largeur = kLargeur - 2 * kRetrait;
    const double colonne = largeur / 2;
    const double x0 = kMargeGauche + kRetrait;
    const std::string deuxieme = d_.type == TypeTitre::Certificat ? "Module validé" : "Parcours validé";
    const std::string valeur2 = d_.type == TypeTitre::Certificat
                                    ? d_.moduleNom + " — Note " + texteNote(d_.note) + "/20"
                                    : std::string("Intégralité des 5 modules métier");
    const std::pair<std::string, std::string> rangees[] = {
        {"Application métier", d_.nomApplication + " (v" + d_.version + ")"},
        {deuxieme, valeur2},
        {"Date de réussite / Date de délivrance", d_.dateReussite + " / " + d_.dateDelivrance}};
    for (std::size_t i = 0; i < std::size(rangees); ++i) {
      auto libelle = partage(miseEnForme(ctx_, rangees[i].first, {10, true}, colonne - 16));
      auto valeur = partage(miseEnForme(ctx_, rangees[i].second, {10}, colonne - 16));
      Bloc b;
      // The taller cell decides the row height, plus 6 points above and 6 below the text.
      b.hauteur = std::max(hauteurTexte(libelle.get()), hauteurTexte(valeur.get())) + 12;
      // No gap between rows, so the bottom line of one falls exactly on the top line of the next;
      // only the last row leaves space before the signature.
      b.apres = i + 1 == std::size(rangees) ? 28 : 0;
      b.dessin = [libelle, valeur, x0, colonne, h = b.hauteur](cairo_t* cr, double y) {
        rectangle(cr, x0, y, colonne, h, kFondLibelle);
        couleur(cr, kEncre);
        cairo_move_to(cr, x0 + 8, y + 6);
        pango_cairo_show_layout(cr, libelle.get());
        cairo_move_to(cr, x0 + colonne + 8, y + 6);
        pango_cairo_show_layout(cr, valeur.get());
        // Square ends extend each line by half its thickness, which fills the corners of the
        // frame. The flat ends are restored afterwards because the same cairo context draws the
        // following blocks.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        // Chaque rangée trace tout son cadre : juste aussi pour une rangée en haut de page.
        filet(cr, x0, y, x0 + 2 * colonne, y, 0.75, kFilet);
        filet(cr, x0, y + h, x0 + 2 * colonne, y + h, 0.75, kFilet);
        for (double x : {x0, x0 + colonne, x0 + 2 * colonne}) filet(cr, x, y, x, y + h, 0.75, kFilet);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      };
      blocs_.push_back(std::move(b));
    }
  }

  // Everything goes into one block so that a page break can't separate the signature from its date
  // or name. Positions inside are relative to the top of the block.
  Bloc signature() {
    const double l = kColonneSignature;
    const double x = kMargeGauche + kLargeur - l;
    struct Element {
      std::shared_ptr<PangoLayout> texte;
      Couleur c;
      double y;
    };
    std::vector<Element> textes;
    double h = 0;
    // Moves the shared height h forward, so the order of the calls is the vertical order of the
    // texts, and h must be adjusted by hand between calls for the images and the line.
    const auto ajouter = [&](const std::string& t, StyleTexte st, Couleur c, double avant, double apres) {
      st.alignement = PANGO_ALIGN_CENTER;
      auto lay = partage(miseEnForme(ctx_, t, st, l));
      h += avant;
      textes.push_back({lay, c, h});
      h += hauteurTexte(lay.get()) + apres;
    };
    ajouter("Fait à Brazzaville, le " + d_.dateDelivrance, {9}, kGrisTexte, 0, 4);
    ajouter("POUR " + std::string(kEditeurNom), {8.5, true}, kBleu, 0, 0);
    ajouter(std::string(kEditeurSignataireTitre), {12, true}, kEncre, 2, 8);

    auto sig = ajuster(lireImage(signatureEditeurPng()), 118, 76);
    auto cachet = ajuster(lireImage(cachetEditeurPng()), 94, 94);
    std::vector<std::pair<ImagePlacee, std::pair<double, double>>> images;  // image, (dx, dy)
    {
      // The 10-point gap counts only when both images exist. With widths 118 and 94 the total is
      // 222, so the first starts at (270 - 222) / 2 = 24 and the second at 24 + 118 + 10 = 152. A
      // single image ends up centred alone.
      const double total = (sig ? sig->largeur : 0) + (cachet ? cachet->largeur : 0) + (sig && cachet ? 10 : 0);
      const double haut = std::max(sig ? sig->hauteur : 0.0, cachet ? cachet->hauteur : 0.0);
      double dx = (l - total) / 2;
      for (auto* p : {&sig, &cachet}) {
        if (!*p) continue;
        // Centres each image on the taller one: heights 76 and 94 shift the first down by 9. The
        // image is copied into the list because the local optionals are gone when the block is
        // drawn.
        images.push_back({**p, {dx, h + (haut - (*p)->hauteur) / 2}});
        dx += (*p)->largeur + 10;
      }
      h += haut + 8;
    }
    const double yFilet = h + 0.6;
    h += 1.2 + 6;
    ajouter(std::string(kEditeurSignataireNom), {11.5, true}, kBleu, 0, 0);

    Bloc b;
    b.hauteur = h;
    b.dessin = [textes, images, x, yFilet](cairo_t* cr, double y) {
      for (const auto& [p, d] : images) peindre(cr, p, x + d.first, y + d.second);
      filet(cr, x + 20, y + yFilet, x + 250, y + yFilet, 1.2, kOr);
      for (const auto& e : textes) {
        couleur(cr, e.c);
        cairo_move_to(cr, x, y + e.y);
        pango_cairo_show_layout(cr, e.texte.get());
      }
    };
    return b;
  }

  PangoContext* ctx_;
  const DemandeTitre& d_;
  std::vector<Bloc> blocs_;
};

}  // namespace

// A full name made only of blanks counts as empty after trimming, so the identifier takes over.
std::string nomApprenant(std::string_view nomComplet, std::string_view identifiant) {
  const std::string_view nom = rogner(nomComplet);
  return std::string(nom.empty() ? rogner(identifiant) : nom);
}

std::string texteNote(double note) {
  // Expects a finite value, as lireDemandeTitre guarantees. Whole notes leave here, before the
  // removal of trailing zeros, which would otherwise turn "20" into "2".
  if (std::floor(note) == note) return std::to_string(static_cast<long long>(note));
  char tampon[32];
  // 15.5 becomes "15.50", then "15.5" once the zero is dropped, then "15,5"; 13.25 has no zero to
  // lose and becomes "13,25".
  std::snprintf(tampon, sizeof tampon, "%.2f", note);
  std::string t(tampon);
  while (t.back() == '0') t.pop_back();
  for (char& c : t)
    if (c == '.') c = ',';
  return t;
}

// Every refusal carries the same message, so the caller can't tell which field failed. The
// application name and version stay empty in the result.
Resultat<DemandeTitre> lireDemandeTitre(const Json& json) {
  if (!json.is_object()) return erreur(CodeErreur::Invalide, kMessageDemandeTitreInvalide);
  DemandeTitre d;
  const std::string type = texte(json, "typeTitre");
  if (type == "certificat") d.type = TypeTitre::Certificat;
  else if (type == "diplome") d.type = TypeTitre::Diplome;
  else return erreur(CodeErreur::Invalide, kMessageDemandeTitreInvalide);
  // Trimming comes before cutting so that leading blanks don't use up the character limit.
  d.apprenant = couper(rogner(texte(json, "apprenant")), kApprenantMax);
  d.dateReussite = texte(json, "dateReussite");
  d.dateDelivrance = texte(json, "dateDelivrance");
  d.reference = texte(json, "reference");
  if (!estDate(d.dateReussite) || !estDate(d.dateDelivrance) || !estReference(d.reference))
    return erreur(CodeErreur::Invalide, kMessageDemandeTitreInvalide);
  // For a diploma both fields are ignored even when the request contains them, and keep their
  // defaults.
  if (d.type == TypeTitre::Certificat) {
    d.moduleNom = couper(rogner(texte(json, "moduleNom")), kModuleNomMax);
    const auto note = json.find("note");
    if (note == json.end() || !note->is_number()) return erreur(CodeErreur::Invalide, kMessageDemandeTitreInvalide);
    d.note = note->get<double>();
    // The finite test is needed for NaN, which would pass both comparisons because each of them is
    // false.
    if (!std::isfinite(d.note) || d.note < 0 || d.note > 20) return erreur(CodeErreur::Invalide, kMessageDemandeTitreInvalide);
  }
  return d;
}

std::string nomFichierTitre(const DemandeTitre& demande) {
  return std::string(demande.type == TypeTitre::Certificat ? "Certificat" : "Diplome") + "-KORVAN-" + demande.reference +
         ".pdf";
}

Resultat<DocumentPdf> rendreTitrePdf(const DemandeTitre& entree) {
  // Le nom peut venir d'ailleurs que de la demande lue (compte de la session) : mêmes bornes.
  DemandeTitre demande = entree;
  demande.apprenant = couper(demande.apprenant, kApprenantMax);
  demande.moduleNom = couper(demande.moduleNom, kModuleNomMax);
  auto m = MoteurTexte::obtenir();
  if (!m) return m.err();
  // Held until the function returns. The layout object, the surface and the cairo context are
  // declared later, so they are destroyed before the lock is released.
  std::lock_guard verrou((*m)->verrou());
  MiseEnPageTitre mise((*m)->contexte(), demande);
  const auto pages = mise.executer();

  // Declared before the surface because cairo writes into doc.octets through the stream callback;
  // the buffer must outlive the surface.
  DocumentPdf doc;
  detail::Surface surface(cairo_pdf_surface_create_for_stream(&ecrireFlux, &doc.octets, kLargeurPage, kHauteurPage));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, demande.nomApplication.c_str());
  const std::string titre = demande.type == TypeTitre::Certificat ? "Certificat de réussite KORVAN" : "Diplôme officiel KORVAN";
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, titre.c_str());
  detail::Cairo cr(cairo_create(surface.get()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    for (const auto& [y, bloc] : pages[i]) bloc->dessin(cr.get(), y);
    mise.dessinerPied(cr.get(), i + 1, pages.size());
    cairo_show_page(cr.get());
  }
  // Cairo delivers the end of a PDF only when its surface is finished, so the bytes may be
  // returned only after this step succeeds.
  if (auto fin = detail::terminerPdf(cr, surface); !fin) return fin.err();
  doc.pages = pages.size();
  return doc;
}

}  // namespace korvan

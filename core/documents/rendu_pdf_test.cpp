/*
 * Renders JSON requests to PDF and checks the result from outside, by reading the produced file
 * back with PDF tools. `liste` and `fiche` build a complete request around `structureAtelier`, and
 * a test changes the fields it is about. The bytes then go through `rendre` and `ecrirePdf` to
 * disk, where text, fonts, images, page sizes, word boxes or pixels are extracted and compared.
 * Distances are in points from the top left of the page, so a word box from `boite` can be handed
 * straight to `pixel`. Tests about limits and malformed input call `rendreDemandePdf` or
 * `compterPages` directly, because they look at the result object itself.
 */
#include "core/documents/rendu_pdf.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "core/documents/essai_pdf.h"
#include "core/documents/images.h"
#include "core/documents/moteur_texte.h"

namespace korvan {
namespace {

using namespace essai;

// Logo, signature and stamp are off here, so a test that wants an image must set both the flag and
// the data URL. The city, title, name and function are searched for literally by the signature
// tests ("Fait à Brazzaville", "M. Jean Mabiala"): changing one here means changing those
// expectations too.
Json structureAtelier() {
  return Json{{"nomOrganisme", "Menuiserie Kimbembe & Fils"},
              {"niveaux", {"Atelier de Bacongo"}},
              {"mentionsDroite", "République du Congo\nDevise : FCFA (XAF)"},
              {"afficherLogo", false},
              {"villeSignature", "Brazzaville"},
              {"signataireTitre", "M."},
              {"signataireNom", "Jean Mabiala"},
              {"signataireFonction", "Le Directeur"},
              {"apposerSignature", false},
              {"apposerCachet", false}};
}

// Liste de commandes de `n` rangées, colonnes d'une vraie liste du module.
Json liste(int n, const char* orientation = "portrait") {
  // Starting from an explicit array keeps `liste(0)` at an empty list of rows instead of a null
  // value.
  Json lignes = Json::array();
  for (int i = 1; i <= n; ++i) {
    // Four padded digits keep one code from being the beginning of another: row 1 gives
    // CMD-ZTR-0001, which is not found inside CMD-ZTR-0010. The searches and the occurrence counts
    // rely on this.
    char code[32];
    std::snprintf(code, sizeof code, "CMD-ZTR-%04d", i);
    lignes.push_back({code, "Client " + std::to_string(i), "Porte isoplane chêne", "03/02/2026", "En cours",
                      std::to_string(100 + i) + " 000 FCFA"});
  }
  // The total is a fixed text and not the sum of the rows; only its "TOTAL (n)" label follows `n`,
  // which lets a test look for the totals row by name. The six headers, cells and alignments must
  // stay in step.
  return Json{{"titre", "État — Commandes"},
              {"dateDocument", "03/02/2026"},
              {"structure", structureAtelier()},
              {"entetes", {"N° commande", "Client", "Ouvrage", "Date", "Statut", "Montant"}},
              {"lignes", lignes},
              {"ligneTotaux", {"TOTAL (" + std::to_string(n) + ")", "", "", "", "", "999 000 FCFA"}},
              {"alignements", {"center", "left", "left", "center", "center", "right"}},
              {"signable", true},
              {"orientation", orientation}};
}

// Fiche en portrait : deux colonnes 34 % / 66 %.
Json fiche(std::vector<std::pair<std::string, std::string>> paires) {
  // Each pair becomes one row of two cells, label then value, matching the two headers and the two
  // widths given below.
  Json lignes = Json::array();
  for (auto& [r, v] : paires) lignes.push_back({r, v});
  return Json{{"titre", "Commande client"},
              {"reference", "CMD-ZTR-0007"},
              {"dateDocument", "03/02/2026"},
              {"structure", structureAtelier()},
              {"entetes", {"Rubrique", "Information enregistrée"}},
              {"lignes", lignes},
              {"largeursColonnes", {"34%", "66%"}},
              {"alignements", {"left", "left"}},
              {"signable", true},
              {"orientation", "portrait"}};
}

// A failed render is recorded with EXPECT because the ASSERT macros cannot be used in a function
// that returns a value. The caller then receives an empty document with 0 pages and carries on, so
// its own checks will usually fail as well. The message is read only when there is an error.
DocumentPdf rendre(const Json& demande) {
  auto r = rendreDemandePdf(demande);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.message());
  return r.ok() ? std::move(r).valeur() : DocumentPdf{};
}

// Coordinates in points as pdftotext gives them, with y growing downwards: `yMin` is the top of
// the word. The field order matters, since `boite` fills the structure by position.
struct Boite {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double yMilieu() const { return (yMin + yMax) / 2; }
};

// Boîte du premier mot `mot` de la page, lue par pdftotext -bbox.
std::optional<Boite> boite(const std::filesystem::path& pdf, int page, const std::string& mot) {
  // The same number for -f and -l restricts the extraction to one page, so a word that also stands
  // on another page cannot be returned by mistake.
  const std::string html = sortie("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                                  pourOutil(pdf) + "' - 2>/dev/null");
  // The `re` delimiter is required: the pattern itself contains a closing parenthesis followed by
  // a quote, which would end a plain raw string. Groups 1 to 4 are the box, group 5 the word.
  static const std::regex kMot(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  // The iterator keeps references into `html` and `kMot`, so both must outlive the loop; a
  // temporary string here would leave it dangling.
  for (auto it = std::sregex_iterator(html.begin(), html.end(), kMot); it != std::sregex_iterator(); ++it) {
    // The whole word must be equal: "TOTAL" does not match "TOTAL(4)", and a phrase with a space
    // is never found. The text is compared as it stands in the HTML, without decoding entities.
    if ((*it)[5] != mot) continue;
    return Boite{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
  }
  // An absent word is an ordinary outcome, so callers test the optional before reading the box.
  return std::nullopt;
}

// Counts without overlap, since the search resumes after the end of each match: "aa" is found
// twice in "aaaa". The pattern must not be empty, otherwise the position would stop advancing.
std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (std::size_t p = texte.find(motif); p != std::string::npos; p = texte.find(motif, p + motif.size())) ++n;
  return n;
}

// ---- Géométrie -----------------------------------------------------------------------------------

TEST(RenduPdf, VraiesPagesA4SansRotation) {
  // A4 is 210 × 297 mm, that is 595.28 × 841.89 points at 72 points per inch. The sizes are pasted
  // into a regular expression, hence the escaped parentheses.
  const struct {
    const char* orientation;
    const char* taille;
  } cas[] = {{"portrait", "595.28 x 841.89 pts \\(A4\\)"}, {"landscape", "841.89 x 595.28 pts \\(A4\\)"}};
  DossierEssai dossier;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.orientation);
    const auto doc = rendre(liste(70, c.orientation));
    ASSERT_GE(doc.pages, 2u);
    const auto pdf = ecrirePdf(dossier, std::string(c.orientation) + ".pdf", doc.octets);
    // The page count is passed along so that the output holds a size and a rotation line for each
    // page, which the loop below looks up one by one.
    const std::string info = pdfinfo(pdf, static_cast<int>(doc.pages));
    EXPECT_EQ(pagesPdfinfo(info), doc.pages) << info;
    for (std::size_t p = 1; p <= doc.pages; ++p) {
      const std::string k = std::to_string(p);
      // The space after the page number matters: without it, the search for page 1 would also
      // accept the line of page 10.
      EXPECT_TRUE(std::regex_search(info, std::regex("Page +" + k + " size: +" + c.taille))) << info;
      // A landscape page must come from its width and height alone. A portrait page turned by 90
      // degrees would look the same on screen but fail here.
      EXPECT_TRUE(std::regex_search(info, std::regex("Page +" + k + " rot: +0\n"))) << info;
    }
  }
}

// ---- Texte ---------------------------------------------------------------------------------------

TEST(RenduPdf, EnteteDeTableauEtPiedSurChaquePage) {
  for (const char* orientation : {"portrait", "landscape"}) {
    SCOPED_TRACE(orientation);
    DossierEssai dossier;
    const auto doc = rendre(liste(90, orientation));
    const auto pages = pagesTexte(pdftotext(ecrirePdf(dossier, "l.pdf", doc.octets)));
    // Must hold before the loop, which uses `pages.size()` as the total expected in the footers.
    ASSERT_EQ(pages.size(), doc.pages);
    ASSERT_GE(pages.size(), 3u);
    const std::string format = std::string(orientation) == "portrait" ? "A4 Portrait" : "A4 Paysage";
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // Toute page qui porte des rangées porte aussi la rangée d'en-tête (une page de
      // signature seule n'en a pas).
      if (pages[i].find("CMD-ZTR-") != std::string::npos || pages[i].find("TOTAL (") != std::string::npos) {
        EXPECT_NE(pages[i].find("N° commande"), std::string::npos) << "page " << i + 1;
        EXPECT_NE(pages[i].find("Montant"), std::string::npos) << "page " << i + 1;
      }
      // The full footer is compared, number and total together: on the first of 4 portrait pages,
      // "A4 Portrait · Page 1 sur 4".
      EXPECT_NE(pages[i].find(format + " · Page " + std::to_string(i + 1) + " sur " + std::to_string(pages.size())),
                std::string::npos)
          << pages[i];
    }
    // En-tête du document et titre sur la première page seulement ; chaque rangée une fois.
    EXPECT_NE(pages[0].find("ÉTAT — COMMANDES"), std::string::npos);
    EXPECT_NE(pages[0].find("Menuiserie Kimbembe & Fils"), std::string::npos);
    EXPECT_NE(pages[0].find("République du Congo"), std::string::npos);
    EXPECT_NE(pages[0].find("Date : 03/02/2026"), std::string::npos);
    // The organisation's name belongs to the document header, which is not repeated: finding it on
    // page 2 would mean the header had been drawn again.
    EXPECT_EQ(pages[1].find("Menuiserie Kimbembe"), std::string::npos);
    const std::string tout = pdftotext(ecrirePdf(dossier, "l.pdf", doc.octets));
    // Exactly one occurrence over the whole document catches both pagination mistakes: 0 is a row
    // lost at a page break, 2 a row drawn on both sides of it.
    for (int i = 1; i <= 90; ++i) {
      char code[32];
      std::snprintf(code, sizeof code, "CMD-ZTR-%04d", i);
      EXPECT_EQ(occurrences(tout, code), 1u) << code;
    }
    EXPECT_EQ(occurrences(tout, "TOTAL (90)"), 1u);
  }
}

TEST(RenduPdf, TexteImprimeTelQuelEtMajusculesUnicode) {
  // These cells would change if they were read as markup: the tags would vanish and "&amp;" would
  // shrink to "&". Both must come out character for character.
  Json d = fiche({{"Client", "<b>Dupont</b> & Cie <script>"}, {"Note", "a &amp; b &lt; c"}});
  // The title is printed in capitals, and é, œ and ç are several bytes each in UTF-8. A conversion
  // working byte by byte on ASCII letters would leave them in lower case.
  d["titre"] = "État des œuvres — façade";
  d["reference"] = "R&D <1>";
  DossierEssai dossier;
  const std::string texte = pdftotext(ecrirePdf(dossier, "t.pdf", rendre(d).octets));
  EXPECT_NE(texte.find("<b>Dupont</b> & Cie <script>"), std::string::npos) << texte;
  EXPECT_NE(texte.find("a &amp; b &lt; c"), std::string::npos);
  EXPECT_NE(texte.find("ÉTAT DES ŒUVRES — FAÇADE"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Réf. : R&D <1>"), std::string::npos);
}

TEST(RenduPdf, MentionFinaleEtLignesSousLeNom) {
  Json d = fiche({{"Total commande", "240 000 FCFA"}});
  d["mentionFinale"] = "Arrêté le présent document à la somme de deux cent quarante mille (240 000) francs CFA.";
  // Replaces the single line under the name with two, so the check covers several levels at once.
  d["structure"]["niveaux"] = Json::array({"NIU : M2005110000123A", "RCCM : CG-BZV-01-2020-B12-00123"});
  DossierEssai dossier;
  // pdftotext coupe les lignes : les mots se comparent sans les sauts de ligne.
  std::string texte = pdftotext(ecrirePdf(dossier, "m.pdf", rendre(d).octets));
  for (auto& c : texte)
    if (c == '\n') c = ' ';
  EXPECT_NE(texte.find("deux cent quarante mille (240 000) francs CFA."), std::string::npos) << texte;
  EXPECT_NE(texte.find("NIU : M2005110000123A"), std::string::npos) << texte;
  EXPECT_NE(texte.find("RCCM : CG-BZV-01-2020-B12-00123"), std::string::npos) << texte;
  // Sans mention, aucune phrase d'arrêté.
  d.erase("mentionFinale");
  // The same request without the key: the closing sentence must disappear altogether, with no
  // leftover introduction.
  EXPECT_EQ(pdftotext(ecrirePdf(dossier, "n.pdf", rendre(d).octets)).find("Arrêté"), std::string::npos);
}

TEST(RenduPdf, SeulesDesPolicesRobotoIntegreesMemeAvecEmojiEtCjk) {
  // The second row mixes emoji, Chinese, Arabic, Greek and a currency sign, the kind of text for
  // which a text engine would normally fetch a substitute font from the system. The font list must
  // nevertheless show Roboto faces alone.
  Json d = fiche({{"Ouvrage", "Étagère à chaussures, œil-de-bœuf, Ça"},
                  {"Remarque", "Scie 🪚 et sourire 🙂 — 木工 家具 — مرحبا — ΑΒΓ — ₣"},
                  {"Gras", "x"}});
  // The imported signature is here for its caption, which is set in italics: without it
  // Roboto-Italic would be missing from the expected set.
  d["structure"]["apposerSignature"] = true;
  d["structure"]["signatureDataUrl"] = dataUrl("image/png", png(210, 128, 0.1, 0.1, 0.4));
  DossierEssai dossier;
  const auto pdf = ecrirePdf(dossier, "p.pdf", rendre(d).octets);
  const std::string polices = pdffonts(pdf);
  std::stringstream flux(polices);
  std::string ligne;
  std::getline(flux, ligne);
  std::getline(flux, ligne);  // en-tête et soulignement
  // A set, because the same face may be listed more than once under different subset prefixes.
  std::set<std::string> faces;
  // Six capitals and a plus sign mark a subset font. The three "yes" are the columns for embedded,
  // subset and Unicode map, so a font merely referenced by name, or one whose text could not be
  // copied, is rejected. Group 1 keeps the face without its prefix.
  static const std::regex kLigne(R"re(^[A-Z]{6}\+(Roboto-(Regular|Medium|Italic|MediumItalic))\s+\S.*\s+yes\s+yes\s+yes\s+\d+\s+\d+$)re");
  while (std::getline(flux, ligne)) {
    std::smatch m;
    // Stops at the first foreign font and prints the whole list, which is what is needed to see
    // where the substitution came from.
    ASSERT_TRUE(std::regex_match(ligne, m, kLigne)) << "police inattendue : " << ligne << "\n" << polices;
    faces.insert(m[1]);
  }
  // Gras en Roboto Medium, italique réel (« Signature importée ») : aucune synthèse.
  EXPECT_EQ(faces, (std::set<std::string>{"Roboto-Regular", "Roboto-Medium", "Roboto-Italic"})) << polices;
  const std::string texte = pdftotext(pdf);
  EXPECT_NE(texte.find("Étagère à chaussures, œil-de-bœuf, Ça"), std::string::npos);
}

// ---- Couleurs ------------------------------------------------------------------------------------

TEST(RenduPdf, CouleursDesBandesEtDuTableau) {
  // Blue share of the band for a content width of 539 points in portrait and 786 in landscape:
  // 0.74 × 539 = 398.86, rounded to 399, and 0.74 × 786 = 581.64, rounded to 582.
  const struct {
    const char* orientation;
    double partBleue;
  } cas[] = {{"portrait", 399}, {"landscape", 582}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.orientation);
    DossierEssai dossier;
    const auto pdf = ecrirePdf(dossier, "c.pdf", rendre(liste(4, c.orientation)).octets);
    // Bande de 5 points à 28 du haut : bleu sur round(0,74 × W) points, or ensuite.
    EXPECT_TRUE(proche(pixel(pdf, 1, 28 + 2, 30.5), rgb(0x1D3F91)));
    // One point on each side of the change of colour pins the border: in portrait it falls at 28 +
    // 399 = 427, so 426 is blue and 428 is gold. The height 30.5 is the middle of a band running
    // from 28 to 33.
    EXPECT_TRUE(proche(pixel(pdf, 1, 28 + c.partBleue - 1, 30.5), rgb(0x1D3F91)));
    EXPECT_TRUE(proche(pixel(pdf, 1, 28 + c.partBleue + 1, 30.5), rgb(0xE8A808)));
    EXPECT_TRUE(proche(pixel(pdf, 1, 28 + 2, 34), rgb(0xFFFFFF)));  // 5 points, pas plus
    // En-tête de tableau bleu, 2e rangée zébrée, 1re et 3e blanches, totaux gris.
    const auto entete = boite(pdf, 1, "Client");
    // The first "Client" on the page is the header cell, since those of the rows come below it.
    ASSERT_TRUE(entete);
    // Sampling 3 points past the end of the word stays inside the cell but off the letters, so the
    // background is read and not the text.
    EXPECT_TRUE(proche(pixel(pdf, 1, entete->xMax + 3, entete->yMilieu()), rgb(0x1D3F91)));
    const auto r1 = boite(pdf, 1, "CMD-ZTR-0001"), r2 = boite(pdf, 1, "CMD-ZTR-0002"), r3 = boite(pdf, 1, "CMD-ZTR-0003");
    ASSERT_TRUE(r1 && r2 && r3);
    // White is compared exactly and the stripe with a tolerance of 1: the stripe F8FAFC is so
    // close to white that a looser comparison could confuse the two.
    EXPECT_EQ(pixel(pdf, 1, r1->xMax + 2, r1->yMilieu()), rgb(0xFFFFFF));
    EXPECT_TRUE(proche(pixel(pdf, 1, r2->xMax + 2, r2->yMilieu()), rgb(0xF8FAFC), 1));
    EXPECT_EQ(pixel(pdf, 1, r3->xMax + 2, r3->yMilieu()), rgb(0xFFFFFF));
    const auto total = boite(pdf, 1, "TOTAL");
    ASSERT_TRUE(total);
    // Sampled to the left of the word, because on its right comes "(4)", whose letters could be
    // hit.
    EXPECT_TRUE(proche(pixel(pdf, 1, total->xMin - 2, total->yMilieu()), rgb(0xE4E7EC), 1));
  }
}

TEST(RenduPdf, LargeursDeColonnesOuColonnesEgales) {
  DossierEssai dossier;
  const auto mesuree = ecrirePdf(dossier, "a.pdf", rendre(fiche({{"Client", "Dupont"}, {"Ville", "Pointe-Noire"}})).octets);
  Json d = fiche({{"Client", "Dupont"}, {"Ville", "Pointe-Noire"}});
  // These widths add up to 100 %, so a check on the sum alone would accept them. One is negative
  // and the other exceeds the table, and the columns must fall back to equal shares.
  d["largeursColonnes"] = {"-34%", "134%"};
  const auto egale = ecrirePdf(dossier, "b.pdf", rendre(d).octets);
  // Each document is tested at two places: the column border must be where its widths put it, 28 +
  // 0.34 × 539 = 211.26 or 28 + 0.5 × 539 = 297.5, and the place used by the other document must
  // be blank.
  for (const auto& [pdf, attendu, absent] : {std::tuple{mesuree, 28 + 0.34 * 539, 28 + 0.5 * 539},
                                            std::tuple{egale, 28 + 0.5 * 539, 28 + 0.34 * 539}}) {
    const auto ligne = boite(pdf, 1, "Dupont");
    ASSERT_TRUE(ligne);
    EXPECT_TRUE(proche(pixel(pdf, 1, attendu, ligne->yMilieu()), rgb(0x94A3B8), 12));
    EXPECT_EQ(pixel(pdf, 1, absent, ligne->yMilieu()), rgb(0xFFFFFF));
  }
}

// ---- Images --------------------------------------------------------------------------------------

TEST(RenduPdf, LogoJpegResteJpegEtImagesReconnuesParLeursOctets) {
  Json d = fiche({{"Client", "Dupont"}});
  d["structure"]["afficherLogo"] = true;
  // Le type annoncé ment : l'image est reconnue par ses octets.
  d["structure"]["logoDataUrl"] = dataUrl("image/png", jpeg(300, 150, 0xC0, 0x30, 0x30));
  d["structure"]["apposerSignature"] = true;
  d["structure"]["signatureDataUrl"] = dataUrl("image/png", png(210, 128, 0.1, 0.6, 0.2));
  d["structure"]["apposerCachet"] = true;
  d["structure"]["cachetDataUrl"] = dataUrl("image/webp", webp(90, 90, 0x20, 0x40, 0xC0));
  DossierEssai dossier;
  const auto pdf = ecrirePdf(dossier, "i.pdf", rendre(d).octets);
  const std::string liste = pdfimages(pdf);
  // Reads one line of the image list: page 1, kind, width, height, and further on the encoding.
  // Transparency masks appear as separate "smask" lines, which the loop matches and then leaves
  // out.
  static const std::regex kImage(R"re(\n\s+1\s+\d+\s+(image|smask)\s+(\d+)\s+(\d+)\s+\S+\s+\d+\s+\d+\s+(\S+))re");
  std::vector<std::string> vues;
  for (auto it = std::sregex_iterator(liste.begin(), liste.end(), kImage); it != std::sregex_iterator(); ++it)
    if ((*it)[1] == "image") vues.push_back(std::string((*it)[2]) + "x" + std::string((*it)[3]) + " " + std::string((*it)[4]));
  // The "jpeg" encoding with the original 300 × 150 shows that the logo was embedded as it was,
  // neither decoded nor resized. The order is that of the list: logo, signature, stamp.
  EXPECT_EQ(vues, (std::vector<std::string>{"300x150 jpeg", "210x128 image", "90x90 image"})) << liste;
  // Logo 300 × 150 ajusté dans 96 × 54 : 96 × 48, centré dans sa colonne de 108 points.
  const double xLogo = 28 + (539 - 108 - 20) / 2.0 + 10 + 54;
  // The scale is the smaller of 96/300 and 54/150, that is 0.32, giving 96 × 48. The centre falls
  // at 28 + 205.5 + 10 + 54 = 297.5 across, and 24 points, half the height, below the top at 43.
  EXPECT_TRUE(proche(pixel(pdf, 1, xLogo, 43 + 24), rgb(0xC03030), 12)) << pixel(pdf, 1, xLogo, 43 + 24);
  // Half the logo is 48 points wide, so 49 to the left is just outside it: white here shows that
  // it was not stretched to the 108 points of its column.
  EXPECT_EQ(pixel(pdf, 1, xLogo - 49, 43 + 24), rgb(0xFFFFFF));
  const std::string texte = pdftotext(pdf);
  EXPECT_NE(texte.find("Signature importée"), std::string::npos);
  EXPECT_EQ(texte.find("Signature et cachet"), std::string::npos);
}

TEST(RenduPdf, ImageGeanteOuIndecodableLaisseeDeCote) {
  // En-têtes forgés : 8 000 × 6 000 = 48 mégapixels, au-delà de 40.
  std::string pngGeant("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x1f\x40\0\0\x17\x70\x08\x06\0\0\0\0\0\0\0", 33);
  // The length is given explicitly because the data contains zero bytes, at which a string built
  // from a bare literal would stop.
  std::string jpegGeant("\xFF\xD8\xFF\xC0\0\x11\x08\x17\x70\x1f\x40\x03\x01\x22\0\x02\x11\x01\x03\x11\x01\xFF\xD9", 24);
  // Each entry spoils a different stage: announced dimensions, truncated data, an unusable body, a
  // format not accepted, broken base64, a missing base64 marker, and an address that is not a data
  // URL.
  const std::string images[] = {
      dataUrl("image/png", pngGeant),
      dataUrl("image/jpeg", jpegGeant),
      dataUrl("image/png", png(40, 40, 1, 0, 0).substr(0, 60)),  // tronquée
      dataUrl("image/webp", "RIFF\x10\0\0\0WEBPVP8 garbage"),
      dataUrl("image/gif", "GIF89a......"),
      "data:image/png;base64,!!!!",
      "data:image/png,brut",
      "https://exemple.invalid/logo.png",
  };
  DossierEssai dossier;
  for (const auto& image : images) {
    SCOPED_TRACE(image.substr(0, 40));
    EXPECT_FALSE(lireImageDataUrl(image));
    // The same bad image is used as logo and as signature, and the document must still be
    // produced: an unreadable image is dropped, it does not make the render fail.
    Json d = fiche({{"Client", "Dupont"}});
    d["structure"]["afficherLogo"] = true;
    d["structure"]["logoDataUrl"] = image;
    d["structure"]["apposerSignature"] = true;
    d["structure"]["signatureDataUrl"] = image;
    const auto pdf = ecrirePdf(dossier, "g.pdf", rendre(d).octets);
    const std::string liste = pdfimages(pdf);
    // Two line breaks are the column titles and the rule under them. A third would mean that some
    // image had reached the PDF.
    EXPECT_EQ(std::count(liste.begin(), liste.end(), '\n'), 2) << liste;  // en-tête seul
    // Signature illisible : l'espace pour signer à la main reste.
    EXPECT_NE(pdftotext(pdf).find("Signature et cachet"), std::string::npos);
  }
}

// ---- Signature -----------------------------------------------------------------------------------

TEST(RenduPdf, ReglesDuBlocSignature) {
  const std::string sig = dataUrl("image/png", png(100, 50, 0, 0, 0));
  struct Cas {
    const char* nom;
    Json structure;
    std::vector<std::string> presents, absents;
  };
  // Merges the changes into a fresh copy of the base structure: the given keys are replaced or
  // added, the others keep their value, and no case affects the next.
  auto s = [](Json modifs) {
    Json st = structureAtelier();
    st.update(modifs);
    return st;
  };
  // Three rules are easy to miss. A city made of a single space counts as empty and gives
  // "________". An empty function becomes "Le Responsable". An image supplied while its flag is
  // off is ignored, and the room for signing by hand stays.
  const Cas cas[] = {
      {"complet", structureAtelier(),
       {"Fait à Brazzaville, le 03/02/2026", "Le Directeur", "Signature et cachet", "M. Jean Mabiala"}, {"Le Responsable"}},
      {"ville et fonction vides", s({{"villeSignature", " "}, {"signataireFonction", ""}}),
       {"Fait à ________, le 03/02/2026", "Le Responsable"}, {"Brazzaville"}},
      {"cachet sans image", s({{"apposerCachet", true}, {"apposerSignature", false}, {"signatureDataUrl", sig}}),
       {"Signature et cachet"}, {"Signature importée"}},
      {"signature importée", s({{"apposerSignature", true}, {"signatureDataUrl", sig}}),
       {"Signature importée"}, {"Signature et cachet"}},
      {"sans titre ni nom", s({{"signataireTitre", ""}, {"signataireNom", ""}}), {"Le Directeur"}, {"M. "}},
      {"nom seul", s({{"signataireTitre", ""}}), {"Jean Mabiala"}, {"M. Jean"}},
  };
  DossierEssai dossier;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Json d = fiche({{"Client", "Dupont"}});
    d["structure"] = c.structure;
    const std::string texte = pdftotext(ecrirePdf(dossier, "s.pdf", rendre(d).octets));
    for (const auto& p : c.presents) EXPECT_NE(texte.find(p), std::string::npos) << p << "\n" << texte;
    for (const auto& a : c.absents) EXPECT_EQ(texte.find(a), std::string::npos) << a;
  }
  Json sansSignature = fiche({{"Client", "Dupont"}});
  sansSignature["signable"] = false;
  EXPECT_EQ(pdftotext(ecrirePdf(dossier, "n.pdf", rendre(sansSignature).octets)).find("Fait à"), std::string::npos);
}

// Quelle que soit la longueur de la liste, le bloc reste entier sur la dernière page.
TEST(RenduPdf, BlocSignatureJamaisCoupe) {
  DossierEssai dossier;
  std::set<std::size_t> pagesVues;
  // Adding one row at a time changes the space left at the bottom of the page, so the series goes
  // through lengths where the block just fits and others where it has to move to a new page.
  for (int n = 25; n <= 50; ++n) {
    const auto doc = rendre(liste(n));
    const auto pages = pagesTexte(pdftotext(ecrirePdf(dossier, "b.pdf", doc.octets)));
    ASSERT_EQ(pages.size(), doc.pages);
    pagesVues.insert(doc.pages);
    const auto& derniere = pages.back();
    for (const char* morceau : {"Fait à Brazzaville", "Le Directeur", "Signature et cachet", "M. Jean Mabiala"})
      EXPECT_NE(derniere.find(morceau), std::string::npos) << n << " rangées : " << morceau;
    // Written `p + 1 < size` and not `p < size - 1`, since the size is unsigned and subtracting
    // from 0 would wrap around.
    for (std::size_t p = 0; p + 1 < pages.size(); ++p) EXPECT_EQ(pages[p].find("Fait à"), std::string::npos);
  }
  EXPECT_GE(pagesVues.size(), 2u);  // le bloc a bien été poussé sur une page de plus
}

// ---- Rangées -------------------------------------------------------------------------------------

TEST(RenduPdf, AucuneRangeeCoupee) {
  Json d = liste(0);
  d["lignes"] = Json::array();
  // Every third row has four lines and the others three, so that row heights differ and page ends
  // do not keep falling at the same place. The first and last line of a row carry its number,
  // which makes a cut visible.
  for (int i = 1; i <= 80; ++i) {
    const std::string k = std::to_string(i);
    d["lignes"].push_back({"debut-" + k + "\nmilieu-" + k + (i % 3 == 0 ? "\nencore-" + k + "\nfin-" + k : "\nfin-" + k),
                           "Client", "Ouvrage", "Date", "Statut", "1"});
  }
  DossierEssai dossier;
  const auto doc = rendre(d);
  const auto pages = pagesTexte(pdftotext(ecrirePdf(dossier, "r.pdf", doc.octets)));
  ASSERT_GE(pages.size(), 3u);
  for (int i = 1; i <= 80; ++i) {
    const std::string k = std::to_string(i);
    int page = -1;
    // The word boundary after the number keeps "debut-1" from matching "debut-10". The value -1
    // means the row was found nowhere, which is checked before it is used as an index.
    for (std::size_t p = 0; p < pages.size(); ++p)
      if (std::regex_search(pages[p], std::regex("debut-" + k + "\\b"))) page = static_cast<int>(p);
    ASSERT_GE(page, 0) << k;
    EXPECT_TRUE(std::regex_search(pages[static_cast<std::size_t>(page)], std::regex("fin-" + k + "\\b"))) << "rangée " << k << " coupée";
  }
}

// Faute réparée : une rangée plus haute qu'une page commence sur une nouvelle page et y est
// coupée entre deux lignes ; la pagination avance et aucun mot n'est perdu ni répété.
TEST(RenduPdf, RangeePlusHauteQuUnePage) {
  std::string observations;
  const int kMots = 1800;
  for (int i = 1; i <= kMots; ++i) {
    char mot[16];
    std::snprintf(mot, sizeof mot, "mot%04d ", i);
    observations += mot;
  }
  // Each word takes 8 bytes with its space, 14 400 in total. The cell has to stay under the size
  // limit, otherwise the test would be about that limit and not about splitting a row.
  ASSERT_LT(observations.size(), kOctetsCelluleMax);
  // The row after the giant one checks that normal pagination resumes once the split is finished.
  Json d = fiche({{"Client", "Dupont"}, {"Ville", "Pointe-Noire"}, {"Observations", observations}, {"Après", "Suite"}});
  DossierEssai dossier;
  const auto doc = rendre(d);
  ASSERT_GE(doc.pages, 3u);
  const auto pages = pagesTexte(pdftotext(ecrirePdf(dossier, "h.pdf", doc.octets)));
  ASSERT_EQ(pages.size(), doc.pages);
  // Page 1 : les petites rangées, pas un mot des observations (la rangée commence page 2).
  EXPECT_NE(pages[0].find("Pointe-Noire"), std::string::npos);
  // The row could have begun in the space left on page 1, but a row taller than a page starts on a
  // fresh one when the current page already has body rows.
  EXPECT_EQ(pages[0].find("mot0001"), std::string::npos);
  EXPECT_NE(pages[1].find("mot0001"), std::string::npos);
  EXPECT_NE(pages[pages.size() - 2].find("Suite"), std::string::npos);  // puis la signature, seule
  EXPECT_NE(pages.back().find("Fait à Brazzaville"), std::string::npos);
  const std::string tout = pdftotext(ecrirePdf(dossier, "h.pdf", doc.octets));
  for (int i = 1; i <= kMots; ++i) {
    char mot[16];
    std::snprintf(mot, sizeof mot, "mot%04d", i);
    // Stops at the first wrong word: 0 means a line of text lost at a cut, 2 a line repeated on
    // the next page.
    ASSERT_EQ(occurrences(tout, mot), 1u) << mot;
  }
  // The pages that continue the split row must repeat the table header too. The last page is left
  // out because it holds the signature without any table.
  for (std::size_t p = 0; p + 1 < pages.size(); ++p) EXPECT_NE(pages[p].find("Rubrique"), std::string::npos) << p;
}

// ---- Demandes malformées -------------------------------------------------------------------------

TEST(RenduPdf, DemandesMalformeesDonnentUnPdfOuUneErreurClaire) {
  // A single word of 19 000 letters offers no space to break at, so wrapping between words cannot
  // help.
  const std::string motGeant(19000, 'W');
  Json colonnes64 = liste(3);
  // The rows keep their six cells under 64 headers, so this case also covers rows shorter than the
  // table.
  colonnes64["entetes"] = Json::array();
  for (int i = 0; i < 64; ++i) colonnes64["entetes"].push_back("Colonne " + std::to_string(i));
  Json enteteGeant = liste(3);
  enteteGeant["entetes"][0] = motGeant;
  Json celluleGeante = liste(3, "landscape");
  celluleGeante["lignes"][1][0] = motGeant;
  Json structureGeante = liste(3);
  for (const char* m : {"nomOrganisme", "mentionsDroite", "signataireFonction", "signataireNom", "villeSignature"})
    structureGeante["structure"][m] = std::string(5000, 'x') + std::string(3000, '\n');
  structureGeante["titre"] = motGeant;
  Json trop = liste(1);
  trop["lignes"] = Json::array();
  // The `<=` adds one row more than the limit, the smallest list that must be refused. The rows
  // are empty, so that it is their number and not their content that is too large.
  for (std::size_t i = 0; i <= kRangeesMax; ++i) trop["lignes"].push_back(Json::array());
  const struct {
    const char* nom;
    Json demande;
    const char* erreur;  // nullptr : un PDF attendu
  } cas[] = {
      {"objet vide", Json::object(), nullptr},
      {"liste", Json::array(), kMessageDemandeInvalide},
      {"texte", Json("demande"), kMessageDemandeInvalide},
      {"rangées seules", Json::parse(R"({"lignes":[["a"],["b","c"],7,{"x":1}]})"), nullptr},
      {"tout mal typé", Json::parse(R"({"titre":[],"entetes":"x","lignes":{},"structure":[],"signable":1,
          "orientation":7,"densiteTableau":{},"largeursColonnes":"34%","alignements":"left",
          "alignementsEntetes":5,"alignementsCellules":[[7]]})"), nullptr},
      {"64 colonnes en portrait", colonnes64, nullptr},
      {"en-tête géant", enteteGeant, nullptr},
      {"mot géant en paysage", celluleGeante, nullptr},
      {"structure géante", structureGeante, nullptr},
      {"totaux seuls", Json::parse(R"({"entetes":["a","b"],"ligneTotaux":["T"],"signable":true})"), nullptr},
      {"trop de rangées", trop, kMessageDemandeTropGrande},
  };
  DossierEssai dossier;
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    // Calls the renderer directly, because `rendre` would count an expected refusal as a failure.
    auto r = rendreDemandePdf(c.demande);
    if (c.erreur) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.message(), c.erreur);
      continue;
    }
    ASSERT_TRUE(r.ok()) << r.message();
    const auto pdf = ecrirePdf(dossier, "m.pdf", r->octets);
    EXPECT_EQ(pagesPdfinfo(pdfinfo(pdf)), r->pages);
    // A bound on the page count: even oversized texts must be cropped or split in a reasonable
    // space, not spread over hundreds of pages.
    EXPECT_LE(r->pages, 40u);
  }
}

TEST(RenduPdf, RendusSimultanesSerialises) {
  std::vector<std::thread> fils;
  // Sized before the threads start and never resized: each thread writes to its own element, so no
  // lock is needed. `f` is captured by copy because the loop goes on changing it.
  std::vector<std::size_t> pages(4, 0);
  for (std::size_t f = 0; f < pages.size(); ++f)
    fils.emplace_back([&, f] {
      for (int i = 0; i < 3; ++i) {
        auto r = rendreDemandePdf(liste(40 + static_cast<int>(f), f % 2 ? "landscape" : "portrait"));
        // Nothing is asserted inside the thread. If none of its renders succeeds the slot stays at
        // 0, which the comparison after the join reports.
        if (r.ok() && r->octets.starts_with("%PDF-")) pages[f] = r->pages;
      }
    });
  for (auto& f : fils) f.join();
  for (std::size_t f = 0; f < pages.size(); ++f) {
    // The reference comes from a layout without drawing, done after the threads have ended. The
    // check therefore also ties `compterPages` to the number of pages really produced.
    auto seul = compterPages(lireDemandeDocument(liste(40 + static_cast<int>(f), f % 2 ? "landscape" : "portrait")).valeur());
    ASSERT_TRUE(seul.ok());
    EXPECT_EQ(pages[f], seul.valeur()) << f;
  }
}

// ---- Pages voulues, rangées hautes, mots insécables ---------------------------------------------

// Le PDF coupe ses pages aux rangées que la demande donne (celles de l'aperçu) ; un découpage
// qui ne couvre pas exactement les rangées est ignoré.
TEST(RenduPdf, PagesAuxRangeesDeLaDemande) {
  DossierEssai dossier;
  Json d = liste(30);
  // 7 + 20 + 3 = 30, the number of body rows, so the split is accepted. The pages then end after
  // rows 7, 27 and 30. The totals row is not counted: it follows the last page's rows.
  d["rangeesParPage"] = {7, 20, 3};
  const auto doc = rendre(d);
  ASSERT_EQ(doc.pages, 3u);
  const auto pages = pagesTexte(pdftotext(ecrirePdf(dossier, "p.pdf", doc.octets)));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_NE(pages[0].find("CMD-ZTR-0007"), std::string::npos);
  EXPECT_EQ(pages[0].find("CMD-ZTR-0008"), std::string::npos);
  EXPECT_NE(pages[1].find("CMD-ZTR-0008"), std::string::npos);
  EXPECT_NE(pages[1].find("CMD-ZTR-0027"), std::string::npos);
  EXPECT_EQ(pages[1].find("CMD-ZTR-0028"), std::string::npos);
  EXPECT_NE(pages[2].find("CMD-ZTR-0030"), std::string::npos);
  EXPECT_NE(pages[2].find("TOTAL (30)"), std::string::npos);
  EXPECT_NE(pages[2].find("Fait à Brazzaville"), std::string::npos);
  for (std::size_t p = 0; p < 3; ++p) EXPECT_NE(pages[p].find("N° commande"), std::string::npos) << p;

  const std::size_t seul = compterPages(lireDemandeDocument(liste(30)).valeur()).valeur();
  // Several of these add up to 30 and fail for another reason: an empty page (0, 30), a negative
  // count (-1, 31), fractions (7.5, 22.5). The others cover too few rows (14), too many (31), or
  // have the wrong type. Each must leave the automatic page count unchanged.
  for (const Json& faux : {Json{7, 7}, Json{7, 20, 3, 1}, Json{0, 30}, Json{-1, 31}, Json{"7", 23}, Json{7.5, 22.5}, Json("30")}) {
    Json e = liste(30);
    e["rangeesParPage"] = faux;
    EXPECT_EQ(compterPages(lireDemandeDocument(e).valeur()).valeur(), seul) << faux.dump();
  }
}

// Fiche vierge : des rangées assez hautes pour écrire à la main ; une hauteur hors bornes est ignorée.
TEST(RenduPdf, HauteurMinimaleDesRangees) {
  DossierEssai dossier;
  // The same column is measured in two consecutive rows, so the distance between the tops of the
  // two codes is the height of the first row.
  const auto ecart = [&](const Json& hauteur) {
    Json d = liste(3);
    d["hauteurMinRangeePt"] = hauteur;
    const auto pdf = ecrirePdf(dossier, "h.pdf", rendre(d).octets);
    const auto a = boite(pdf, 1, "CMD-ZTR-0001"), b = boite(pdf, 1, "CMD-ZTR-0002");
    return a && b ? b->yMin - a->yMin : 0.0;
  };
  // Only 27 is applied. A height of 0, one of 1000 and the text "27" leave the natural height,
  // which is below 22 points.
  EXPECT_NEAR(ecart(27), 27, 0.5);
  EXPECT_LT(ecart(0), 22);
  EXPECT_LT(ecart(1000), 22);
  EXPECT_LT(ecart("27"), 22);
}

// Faute réparée : un code long se coupait à son tiret (« CMD-/ZTR-003 ») dans une colonne
// étroite. Il reste sur une ligne (la taille de sa cellule se réduit) ; les mots d'une phrase se
// coupent toujours entre eux.
TEST(RenduPdf, CodesJamaisCoupesAuTiret) {
  DossierEssai dossier;
  Json d = liste(2, "landscape");
  // Nine columns, the first taking 6 % of 786 points, that is about 47, too narrow for the codes
  // at the normal size.
  d["entetes"] = {"N°", "Client", "Ouvrage", "Date", "Statut", "Montant", "A", "B", "C"};
  d["largeursColonnes"] = {"6%", "14%", "20%", "10%", "10%", "10%", "10%", "10%", "10%"};
  d["lignes"] = {{"CMD-ZTR-003", "Client particulier du quartier Moungali", "Porte", "", "", "", "", "", ""},
                 {"STO-2026-0042", "Client", "Porte", "", "", "", "", "", ""}};
  // Emptied because the totals inherited from `liste` have six cells for a table that now has nine
  // columns.
  d["ligneTotaux"] = Json::array();
  const auto pdf = ecrirePdf(dossier, "c.pdf", rendre(d).octets);
  const auto code = boite(pdf, 1, "CMD-ZTR-003");
  // `boite` wants the complete word: a code broken at its hyphen would be read as two pieces and
  // not be found.
  ASSERT_TRUE(code.has_value()) << pdftotext(pdf);
  EXPECT_LE(code->xMax, 28 + 0.06 * 786 + 0.5);  // dans sa colonne
  EXPECT_TRUE(boite(pdf, 1, "STO-2026-0042").has_value());
  const auto client = boite(pdf, 1, "Client"), moungali = boite(pdf, 1, "Moungali");
  ASSERT_TRUE(client && moungali);
  EXPECT_GT(moungali->yMin, client->yMin + 1);  // la phrase passe à la ligne
}

}  // namespace
}  // namespace korvan

namespace korvan {
namespace {

// Limite de temps du fil : consultée à chaque rangée puis à chaque page ; dépassée, le rendu
// s'arrête aussitôt sur le message, sans mesurer les rangées suivantes. Sans dépassement, le
// même document qu'hors limite.
TEST(RenduPdf, LimiteDeTempsDuFilArreteLeRenduAuPremierDepassement) {
  const Json d = liste(200);
  const std::size_t pagesSansLimite = rendre(d).pages;
  ASSERT_GT(pagesSansLimite, 3u);
  struct Cas {
    int depasseApres;  // consultations avant le dépassement ; −1 : jamais
    bool rendu;
  };
  // The limit is exceeded at the first consultation, after 5, after as many as there are body
  // rows, and not at all.
  for (const Cas c : {Cas{0, false}, Cas{5, false}, Cas{200, false}, Cas{-1, true}}) {
    SCOPED_TRACE(c.depasseApres);
    int consultations = 0;
    // Declared outside the inner block so that the result outlives the limit, which ends with that
    // block. The initial error is a placeholder, overwritten by the render.
    Resultat<DocumentPdf> r = erreur(CodeErreur::Interne, "");
    {
      // The counter is compared before it is increased: with 5, the values 0 to 4 let the render
      // go on and the sixth call reports the overrun, leaving the counter at 6. With -1 the first
      // condition is false and nothing is counted.
      const LimiteRenduDuFil limite([&] { return c.depasseApres >= 0 && consultations++ >= c.depasseApres; });
      r = rendreDemandePdf(d);
    }
    if (c.rendu) {
      ASSERT_TRUE(r.ok()) << r.message();
      EXPECT_EQ(r->pages, pagesSansLimite);
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.err().code, CodeErreur::Invalide);
    EXPECT_EQ(r.message(), kMessageRenduTropLong);
    // One consultation more than those allowed, and no other after it: a higher count would mean
    // that rows or pages were still being processed once the limit had been reported.
    EXPECT_EQ(consultations, c.depasseApres + 1) << "le rendu continue après le dépassement";
  }
  // La limite ne survit pas à sa portée, ni ne touche un autre fil.
  EXPECT_TRUE(rendreDemandePdf(d).ok());
}

}  // namespace
}  // namespace korvan

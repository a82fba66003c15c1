// Titres de la formation, relus par des outils indépendants (poppler) : format A4, polices
// Roboto intégrées, textes, pied à la vraie pagination, images de l'éditeur.
#include "core/documents/titre_formation.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/documents/essai_pdf.h"

namespace korvan {
namespace {

using namespace essai;

// A request valid in every field. Other tests change or remove keys from it, so a different result
// can be traced to that change.
Json certificat(const std::string& apprenant = "Mireille Ngoma-Bakala") {
  return Json{{"typeTitre", "certificat"},
              {"apprenant", apprenant},
              {"moduleNom", "Commandes & devis"},
              {"note", 16},
              {"dateReussite", "12/12/2026"},
              {"dateDelivrance", "15/12/2026"},
              {"reference", "CERT-ZTR-MODULE1-4821"}};
}

// Also plays the caller's part by setting the application name and version, which reading leaves
// empty. It uses EXPECT because the ASSERT macros return without a value and don't compile in a
// function that returns one.
DemandeTitre lire(const Json& j) {
  auto d = lireDemandeTitre(j);
  EXPECT_TRUE(d.ok()) << d.message();
  DemandeTitre r = d.valeur();
  r.nomApplication = "KORVAN Tavelor";
  r.version = "1.0.1";
  return r;
}

// Keeps the working directory next to the path of the PDF written in it, so a test can run several
// tools on the same file.
struct Rendu {
  DossierEssai dossier;
  std::filesystem::path pdf;
  std::size_t pages = 0;
};

// Returns void and fills its argument so that ASSERT_TRUE can be used. A failed assertion leaves
// only this helper, and the calling test goes on with an empty path and 0 pages.
void rendre(Rendu& r, const DemandeTitre& d) {
  auto pdf = rendreTitrePdf(d);
  ASSERT_TRUE(pdf.ok()) << pdf.message();
  // Saved under the name computed by the code being tested, which lets the tests check
  // nomFichierTitre through the file name.
  r.pdf = ecrirePdf(r.dossier, nomFichierTitre(d), pdf->octets);
  r.pages = pdf->pages;
}

// pdftotext -layout coupe les lignes et double les espaces : on compare sans les blancs.
std::string sansBlancs(const std::string& t) { return std::regex_replace(t, std::regex("\\s+"), ""); }

TEST(TitreFormation, CertificatUnePageA4RobotoTextesEtReference) {
  Rendu r;
  rendre(r, lire(certificat()));
  EXPECT_EQ(r.pdf.filename(), "Certificat-KORVAN-CERT-ZTR-MODULE1-4821.pdf");
  const std::string info = pdfinfo(r.pdf);
  EXPECT_EQ(pagesPdfinfo(info), 1u) << info;
  EXPECT_NE(info.find("595.28 x 841.89 pts (A4)"), std::string::npos) << info;
  EXPECT_EQ(r.pages, 1u);

  const std::string polices = pdffonts(r.pdf);
  for (const char* face : {"Roboto-Regular", "Roboto-Medium", "Roboto-Italic"}) {
    // pdffonts prints yes or no in its emb, sub and uni columns; the pattern asks for two yes side
    // by side on the line of each face.
    const std::regex ligne(std::string(face) + R"(\s+(CID )?TrueType.*yes\s+yes)");
    EXPECT_TRUE(std::regex_search(polices, ligne)) << face << "\n" << polices;
  }
  // DejaVu is a common fallback font. Finding it would mean that some character was not drawn with
  // Roboto.
  EXPECT_EQ(polices.find("DejaVu"), std::string::npos) << polices;

  const std::string texte = sansBlancs(pdftotext(r.pdf));
  for (const char* attendu :
       {"KORVAN", "WhatsAppofficiel:+2420651248 90", "Réf.:CERT-ZTR-MODULE1-4821", "Réussite:12/12/2026",
        "Délivréle:15/12/2026", "CERTIFICATOFFICIELDERÉUSSITEDEMODULE", "Décernéà", "MireilleNgoma-Bakala",
        "KORVANcertifiequeMireilleNgoma-Bakalaaréussiavecsuccèslemodule«Commandes&devis»delaformationofficielle"
        "àl'utilisationdeKORVANTavelor,aveclanotevérifiéede16/20(seuilrequis:14/20).",
        "Applicationmétier", "KORVANTavelor(v1.0.1)", "Modulevalidé", "Commandes&devis—Note16/20",
        "Datederéussite/Datededélivrance", "12/12/2026/15/12/2026", "FaitàBrazzaville,le15/12/2026", "POURKORVAN",
        "LeDirecteurgénéral", "FirminOssébi-Lembé", "Réf.CERT-ZTR-MODULE1-4821·Page1/1"}) {
    // The expected text goes through sansBlancs as well, so spaces in the list above make no
    // difference.
    EXPECT_NE(texte.find(sansBlancs(attendu)), std::string::npos) << attendu << "\n" << pdftotext(r.pdf);
  }
  // Logo, signature et cachet de l'éditeur : trois images intégrées.
  const std::string images = pdfimages(r.pdf);
  // The listing starts with two header lines, then has one line per image. The test asks for at
  // least five lines, not exactly five, since transparency masks are listed as separate entries.
  EXPECT_GE(std::count(images.begin(), images.end(), '\n'), 2 + 3) << images;
}

// The note and module are removed from the request, which shows that a diploma is accepted without
// them.
TEST(TitreFormation, DiplomeTextesDuParcours) {
  Json j = certificat("Élodie Ibara");
  j["typeTitre"] = "diplome";
  j["reference"] = "DIPL-ZTR-0042";
  j.erase("note");
  j.erase("moduleNom");
  Rendu r;
  rendre(r, lire(j));
  EXPECT_EQ(r.pdf.filename(), "Diplome-KORVAN-DIPL-ZTR-0042.pdf");
  EXPECT_EQ(pagesPdfinfo(pdfinfo(r.pdf)), 1u);
  const std::string texte = sansBlancs(pdftotext(r.pdf));
  for (const char* attendu :
       {"DIPLÔMEOFFICIELKORVANDEFINDEFORMATION", "ÉlodieIbara",
        "KORVANcertifiequeÉlodieIbaraacomplétéetréussiavecsuccèsl'ensembledes5modulesdelaformationofficielleà"
        "l'utilisationdel'applicationmétierKORVANTavelor(v1.0.1).",
        "Parcoursvalidé", "Intégralitédes5modulesmétier", "Réf.DIPL-ZTR-0042·Page1/1"}) {
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu << "\n" << pdftotext(r.pdf);
  }
  // The label of the certificate's second row must not appear: tableau picks the label and value
  // by title type.
  EXPECT_EQ(texte.find("Modulevalidé"), std::string::npos);
}

// Un nom très long repousse le bloc de signature (jamais coupé) sur une deuxième page : le pied
// dit alors « Page 1 / 2 » puis « Page 2 / 2 ».
TEST(TitreFormation, NomTresLongDeuxPagesEtPiedJuste) {
  // The piece added is 21 bytes long, so the loop stops at 23 × 21 = 483 bytes, the first multiple
  // to reach 480. That stays under the limit of 500, so the name is not cut. It is printed twice,
  // in large type and in the declaration, and both grow to push the signature down.
  std::string nom;
  while (nom.size() < kApprenantMax - 20) nom += "Ngoma-Bakala Mabiala ";
  Rendu r;
  rendre(r, lire(certificat(nom)));
  EXPECT_EQ(r.pages, 2u);
  EXPECT_EQ(pagesPdfinfo(pdfinfo(r.pdf)), 2u);
  const auto pages = pagesTexte(pdftotext(r.pdf));
  // ASSERT and not EXPECT, because the next lines read pages[1].
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(sansBlancs(pages[0]).find("Page1/2"), std::string::npos) << pages[0];
  EXPECT_NE(sansBlancs(pages[1]).find("Page2/2"), std::string::npos) << pages[1];
  // Le bloc de signature est entier sur la deuxième page.
  EXPECT_EQ(sansBlancs(pages[0]).find("FaitàBrazzaville"), std::string::npos);
  for (const char* partie : {"FaitàBrazzaville,le15/12/2026", "POURKORVAN", "FirminOssébi-Lembé"})
    EXPECT_NE(sansBlancs(pages[1]).find(partie), std::string::npos) << partie << "\n" << pages[1];
}

// Un nom posé après la lecture (celui du compte de la session) est borné lui aussi.
TEST(TitreFormation, NomDeSessionDemesureCoupe) {
  // The name is replaced after reading, so only the cut inside rendreTitrePdf can shorten it:
  // 20000 letters become 500 plus "…".
  DemandeTitre d = lire(certificat());
  d.apprenant = std::string(20000, 'x');
  Rendu r;
  rendre(r, d);
  // An upper limit rather than an exact count, as the number of pages depends on how a word
  // without spaces is wrapped.
  EXPECT_LE(r.pages, 2u);
  EXPECT_NE(pdftotext(r.pdf).find("…"), std::string::npos);
}

// Samples at height 36, the middle of a band that runs from 32 to 40, away from its blurred edges.
// The blue part covers x from 36 to 426, so 236 falls inside it.
TEST(TitreFormation, BandeEtFiletsAuxCouleursDuTitre) {
  Rendu r;
  rendre(r, lire(certificat()));
  // Bande de 8 points à 32 du haut : bleu sur 390 points, puis or.
  EXPECT_TRUE(proche(pixel(r.pdf, 1, 36 + 200, 36), rgb(0x1D3F91))) << pixel(r.pdf, 1, 236, 36);
  // The gold part runs from 426 to 559, and 486 is well inside.
  EXPECT_TRUE(proche(pixel(r.pdf, 1, 36 + 450, 36), rgb(0xE8A808))) << pixel(r.pdf, 1, 486, 36);
  // x = 20 lies in the left margin, which must stay white: the band doesn't reach the edge of the
  // page.
  EXPECT_TRUE(proche(pixel(r.pdf, 1, 20, 36), rgb(0xFFFFFF)));
}

TEST(TitreFormation, LectureDeLaDemande) {
  // Bornes : nom coupé et fini par « … », accents gardés tels quels.
  const std::string long_(kApprenantMax + 50, 'a');
  auto d = lireDemandeTitre(certificat(long_));
  ASSERT_TRUE(d.ok());
  // 550 letters are reduced to 500, and the "…" is added beyond the limit.
  EXPECT_EQ(d->apprenant, std::string(kApprenantMax, 'a') + "…");
  EXPECT_EQ(lireDemandeTitre(certificat("  Gaëlle Tchicaya  "))->apprenant, "Gaëlle Tchicaya");
  // The JSON holds an integer, which must be accepted as a number and read as a double.
  EXPECT_EQ(lireDemandeTitre(certificat())->note, 16);

  // Builds a request with one key changed: a null value removes the key, any other value replaces
  // it.
  const auto avec = [](const char* cle, Json v) {
    Json j = certificat();
    if (v.is_null()) j.erase(cle);
    else j[cle] = v;
    return j;
  };
  // Apart from the array, each case differs from the valid certificate by a single key, so the
  // refusal can only come from that field.
  const struct {
    const char* cas;
    Json demande;
  } refus[] = {
      {"liste", Json::array()},
      {"type inconnu", avec("typeTitre", "attestation")},
      {"type absent", avec("typeTitre", nullptr)},
      {"date hors forme", avec("dateReussite", "2026-12-12")},
      {"date absente", avec("dateDelivrance", nullptr)},
      {"référence vide", avec("reference", "")},
      {"référence en minuscules", avec("reference", "cert-ztr-module1-0001")},
      {"référence avec chemin", avec("reference", "../../etc/passwd")},
      {"référence trop longue", avec("reference", std::string(kReferenceMax + 1, 'A'))},
      {"note absente", avec("note", nullptr)},
      {"note en texte", avec("note", "16")},
      {"note au-delà de 20", avec("note", 24)},
      {"note négative", avec("note", -4)},
  };
  for (const auto& r : refus) {
    auto lu = lireDemandeTitre(r.demande);
    EXPECT_FALSE(lu.ok()) << r.cas;
    // The message is read only after a refusal, so a request accepted by mistake is reported once
    // and the loop moves on to the other cases.
    if (!lu.ok()) {
      EXPECT_EQ(lu.message(), kMessageDemandeTitreInvalide) << r.cas;
    }
  }
}

// 20 and 0 check that whole notes keep their zeros, 15.5 that one padding zero is removed, and
// 13.25 that two real decimals are kept.
TEST(TitreFormation, TexteDeLaNote) {
  const std::pair<double, const char*> cas[] = {{20, "20"}, {16, "16"}, {0, "0"}, {15.5, "15,5"}, {13.25, "13,25"}};
  for (const auto& [note, attendu] : cas) EXPECT_EQ(texteNote(note), attendu);
}

}  // namespace
}  // namespace korvan

// Route POST /api/wifi/document sur un vrai serveur du réseau local (127.0.0.1).
#include <gtest/gtest.h>

#include "core/documents/demande_document.h"
#include "core/documents/essai_pdf.h"
#include "core/documents/titre_formation.h"
#include "host/commandes_documents.h"
#include "host/lan/essai_wifi.h"

namespace korvan {
namespace {

// Valid baseline A4 request. Tests copy it and alter one field, so a refusal can be traced to that
// field. It carries no "genre".
Json demande(const std::string& titre = "Commande client") {
  return Json{{"titre", titre},
              {"dateDocument", "03/02/2026"},
              {"structure", {{"nomOrganisme", "Atelier Test"}, {"villeSignature", "Brazzaville"}}},
              {"entetes", {"Rubrique", "Information enregistrée"}},
              {"lignes", {{"Client", "Dupont & Cie"}}},
              {"signable", true}};
}

// ---- Route du réseau local, sur un vrai serveur ------------------------------------------------

constexpr std::int64_t kT0Wifi = 1'780'000'000'000;

// State handed to the server at start. Its single active account has the role "lecteur", and its
// pin_hash_hex of 64 '4' characters is exactly what the tests send at login; changing one without
// the other breaks every later step that needs a token.
Json snapshotWifi() {
  return Json{{"app_nom", "KORVAN Tavelor"},
              {"app_version", "1.0.1"},
              {"structure", {{"nomOrganisme", "Atelier"}}},
              {"comptes", Json::array({{{"id", "c-lect"},
                                        {"identifiant", "lecteur1"},
                                        {"nom_complet", "Gaëlle Tchicaya"},
                                        {"role", "lecteur"},
                                        {"actif", true},
                                        {"sel_hex", std::string(32, '5')},
                                        {"pin_hash_hex", std::string(64, '4')}}})},
              {"invitations", Json::array()},
              {"tables", Json::object()},
              {"tombstones", Json::array()}};
}

TEST(RouteDocumentWifi, PdfPourUneSessionErreursDeLApiSinon) {
  // The clock and the temporary folder are declared before the runtime, so they are destroyed
  // after it. No step here advances the clock, so session age plays no part in the results.
  HorlogeFixe horloge{kT0Wifi};
  essai::DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  // The document handler is a function pointer plugged into the options; it must be set before
  // they are moved into the runtime.
  options.document = &repondreDocumentWifi;
  WifiRuntime runtime(std::move(options));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotWifi()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  // The server is started with port 0, so the port to call is read back from the start report
  // rather than assumed.
  const auto port = (*rapport)["port"].get<std::uint16_t>();

  // The body is valid in both calls, so the 401 can only come from the session check. The two
  // messages tell a missing token from one that was never issued.
  const auto sansJeton = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()));
  EXPECT_EQ(sansJeton.statut, 401);
  EXPECT_EQ(sansJeton.json, (Json{{"ok", false}, {"erreur", "Jeton de session manquant."}}));
  const auto faux = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()), std::string(64, 'f'));
  EXPECT_EQ(faux.statut, 401);
  EXPECT_EQ(faux.json["erreur"], "Session inconnue ou expirée.");

  // Même un lecteur obtient ses documents.
  const auto login = essai::appelerApi(port, "POST", "/api/wifi/login",
                                       ecrireJson(Json{{"identifiant", "lecteur1"}, {"pin_hash_hex", std::string(64, '4')}}));
  ASSERT_EQ(login.statut, 200) << login.corps;
  const std::string jeton = login.json["token"];
  const auto pdf = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande("État")), jeton);
  EXPECT_EQ(pdf.statut, 200);
  EXPECT_EQ(pdf.type, "application/pdf");
  essai::DossierEssai d;
  // The title was sent as "État" but is searched as "ÉTAT": the PDF text must show it in capitals
  // with the accent kept.
  EXPECT_NE(essai::pdftotext(essai::ecrirePdf(d, "w.pdf", pdf.corps)).find("ÉTAT"), std::string::npos);

  // Only the header count changes, to 65, while the single row keeps its two cells; the expected
  // answer is the size message, not the general invalid one.
  Json trop = demande();
  trop["entetes"] = Json::array();
  for (int i = 0; i < 65; ++i) trop["entetes"].push_back("c");
  // The bodies fail at different depths: text that is not JSON, valid JSON that is not an object,
  // then an object without its fields. The 100 nested arrays take only 200 bytes yet must get the
  // "too heavy" message, so nesting counts as well as length.
  const struct {
    std::string corps;
    std::string erreur;
  } refus[] = {{"pas du json", kMessageDemandeInvalide},
               {"[1,2]", kMessageDemandeInvalide},
               {"{}", kMessageDemandeInvalide},
               {std::string(100, '[') + std::string(100, ']'), std::string(kMessageCorpsTropLourd)},
               {ecrireJson(trop), kMessageDemandeTropGrande}};
  for (const auto& r : refus) {
    // Sent with the valid token, so the refusal concerns the body and not the session.
    const auto rep = essai::appelerApi(port, "POST", "/api/wifi/document", r.corps, jeton);
    EXPECT_EQ(rep.statut, 400) << r.corps.substr(0, 20);
    // Compares the whole object, so an extra field in the error answer would also fail the test.
    EXPECT_EQ(rep.json, (Json{{"ok", false}, {"erreur", r.erreur}}));
  }
}

// Discriminant "genre" : "titre" pour un certificat ou un diplôme de formation, au nom du compte
// de la session (jamais de l'apprenant envoyé) ; un genre inconnu est refusé.
TEST(RouteDocumentWifi, TitreDeFormationAuNomDuCompteDeLaSession) {
  HorlogeFixe horloge{kT0Wifi};
  essai::DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  options.document = &repondreDocumentWifi;
  // This test starts its own server and logs in again, so it shares no token with the previous
  // test.
  WifiRuntime runtime(std::move(options));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotWifi()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  const auto login = essai::appelerApi(port, "POST", "/api/wifi/login",
                                       ecrireJson(Json{{"identifiant", "lecteur1"}, {"pin_hash_hex", std::string(64, '4')}}));
  ASSERT_EQ(login.statut, 200) << login.corps;
  const std::string jeton = login.json["token"];

  // The "apprenant" value deliberately differs from the account's nom_complet, so the text of the
  // PDF reveals which of the two was used.
  const Json titre{{"genre", "titre"},
                   {"typeTitre", "certificat"},
                   {"apprenant", "Usurpateur"},
                   {"moduleNom", "Stock de matières"},
                   {"note", 16},
                   {"dateReussite", "14/12/2026"},
                   {"dateDelivrance", "14/12/2026"},
                   {"reference", "CERT-ZTR-MODULE3-0420"}};
  const auto pdf = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(titre), jeton);
  // Fatal on failure, so an error body is never written out and read as a PDF; its first 200
  // characters are shown instead.
  ASSERT_EQ(pdf.statut, 200) << pdf.corps.substr(0, 200);
  EXPECT_EQ(pdf.type, "application/pdf");
  essai::DossierEssai d;
  const std::string texte = essai::pdftotext(essai::ecrirePdf(d, "t.pdf", pdf.corps));
  EXPECT_NE(texte.find("CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Gaëlle Tchicaya"), std::string::npos) << texte;
  // Both checks are needed: the account name must appear, and the submitted name must appear
  // nowhere, even beside it.
  EXPECT_EQ(texte.find("Usurpateur"), std::string::npos);

  // Un document A4 peut nommer son genre.
  Json a4 = demande("État");
  // The same kind of request succeeds without "genre" in the previous test, so naming "a4" is
  // optional.
  a4["genre"] = "a4";
  EXPECT_EQ(essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(a4), jeton).statut, 200);

  Json sansReference = titre;
  sansReference.erase("reference");
  Json genreInconnu = titre;
  // All the title fields stay valid here, so "facture" alone causes the refusal. It gets the
  // general message, whereas the title without its reference gets the one specific to titles.
  genreInconnu["genre"] = "facture";
  const struct {
    Json corps;
    std::string erreur;
  } refus[] = {{sansReference, kMessageDemandeTitreInvalide}, {genreInconnu, kMessageDemandeInvalide}};
  for (const auto& r : refus) {
    const auto rep = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(r.corps), jeton);
    EXPECT_EQ(rep.statut, 400);
    EXPECT_EQ(rep.json, (Json{{"ok", false}, {"erreur", r.erreur}}));
  }
  // Repeats the request that succeeded above, without its token: the session is required for
  // titles just as for A4 documents.
  const auto sansJeton = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(titre));
  EXPECT_EQ(sansJeton.statut, 401);
}

}  // namespace
}  // namespace korvan

// Route POST /api/wifi/document sur un vrai serveur du réseau local (127.0.0.1).
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "core/documents/demande_document.h"
#include "core/documents/essai_pdf.h"
#include "core/documents/moteur_texte.h"
#include "core/documents/rendu_pdf.h"
#include "core/documents/titre_formation.h"
#include "host/lan/document_wifi.h"
#include "host/lan/essai_wifi.h"

namespace korvan {
namespace {

// Builds a request with no "genre" member, so it takes the default A4 path. Each call returns a
// fresh value, which lets a test damage one member and keep the rest valid.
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

// Minimal mirror to start a server with one active account. The logins below send the same 64 '4'
// characters as pin_hash_hex, and the training title test looks for this nom_complet in its PDF:
// change either one here and those tests must follow.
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
  HorlogeFixe horloge{kT0Wifi};
  essai::DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  // The route under test is plugged in as a plain function; sessions, tokens and HTTP are handled
  // by the real runtime around it.
  options.document = &repondreDocumentWifi;
  WifiRuntime runtime(std::move(options));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotWifi()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  // The test options bind to port 0, so the system picks the port and the start report is where
  // the test learns it.
  const auto port = (*rapport)["port"].get<std::uint16_t>();

  // The body is a valid request, so the 401 can only come from the missing token. The next call
  // repeats it with a token of 64 'f' that no login issued, which must give a different message.
  const auto sansJeton = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()));
  EXPECT_EQ(sansJeton.statut, 401);
  EXPECT_EQ(sansJeton.json, (Json{{"ok", false}, {"erreur", "Jeton de session manquant."}}));
  const auto faux = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()), std::string(64, 'f'));
  EXPECT_EQ(faux.statut, 401);
  EXPECT_EQ(faux.json["erreur"], "Session inconnue ou expirée.");

  // Même un lecteur obtient ses documents.
  const auto login = essai::appelerApi(port, "POST", "/api/wifi/login",
                                       ecrireJson(Json{{"identifiant", "lecteur1"}, {"pin_hash_hex", std::string(64, '4')}}));
  // A fatal check, because everything after it needs the token from this answer.
  ASSERT_EQ(login.statut, 200) << login.corps;
  const std::string jeton = login.json["token"];
  const auto pdf = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande("État")), jeton);
  EXPECT_EQ(pdf.statut, 200);
  EXPECT_EQ(pdf.type, "application/pdf");
  essai::DossierEssai d;
  // The request says "État" and the page must read "ÉTAT": the title is set in capitals and its
  // accent has to survive both the capitalisation and the text extraction.
  EXPECT_NE(essai::pdftotext(essai::ecrirePdf(d, "w.pdf", pdf.corps)).find("ÉTAT"), std::string::npos);

  // 65 column headings make a well-formed request that is refused for its size, with another
  // message than a malformed one.
  Json trop = demande();
  trop["entetes"] = Json::array();
  for (int i = 0; i < 65; ++i) trop["entetes"].push_back("c");
  // One body for each way to fail: not JSON, JSON that is not an object, an object without its
  // members, brackets nested 100 deep, and too many headings. The nested one weighs only 200
  // bytes, so its depth and not its length earns the refusal.
  const struct {
    std::string corps;
    std::string erreur;
  } refus[] = {{"pas du json", kMessageDemandeInvalide},
               {"[1,2]", kMessageDemandeInvalide},
               {"{}", kMessageDemandeInvalide},
               {std::string(100, '[') + std::string(100, ']'), std::string(kMessageCorpsTropLourd)},
               {ecrireJson(trop), kMessageDemandeTropGrande}};
  for (const auto& r : refus) {
    // The same token serves for the whole loop, which also shows that a refused body does not end
    // the session. The calls follow one another, so the limit of one rendering at a time per
    // session is not reached.
    const auto rep = essai::appelerApi(port, "POST", "/api/wifi/document", r.corps, jeton);
    EXPECT_EQ(rep.statut, 400) << r.corps.substr(0, 20);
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
  WifiRuntime runtime(std::move(options));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotWifi()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  const auto login = essai::appelerApi(port, "POST", "/api/wifi/login",
                                       ecrireJson(Json{{"identifiant", "lecteur1"}, {"pin_hash_hex", std::string(64, '4')}}));
  ASSERT_EQ(login.statut, 200) << login.corps;
  const std::string jeton = login.json["token"];

  // A complete title request whose learner is deliberately someone other than the account logged
  // in.
  const Json titre{{"genre", "titre"},
                   {"typeTitre", "certificat"},
                   {"apprenant", "Usurpateur"},
                   {"moduleNom", "Stock de matières"},
                   {"note", 16},
                   {"dateReussite", "14/12/2026"},
                   {"dateDelivrance", "14/12/2026"},
                   {"reference", "CERT-ZTR-MODULE3-0420"}};
  const auto pdf = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(titre), jeton);
  ASSERT_EQ(pdf.statut, 200) << pdf.corps.substr(0, 200);
  EXPECT_EQ(pdf.type, "application/pdf");
  essai::DossierEssai d;
  const std::string texte = essai::pdftotext(essai::ecrirePdf(d, "t.pdf", pdf.corps));
  EXPECT_NE(texte.find("CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE"), std::string::npos) << texte;
  // This check and the next one go together: the account's full name must be printed, and the name
  // sent in the request must appear nowhere.
  EXPECT_NE(texte.find("Gaëlle Tchicaya"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("Usurpateur"), std::string::npos);

  // Un document A4 peut nommer son genre.
  Json a4 = demande("État");
  a4["genre"] = "a4";
  EXPECT_EQ(essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(a4), jeton).statut, 200);

  // Two refusals at different depths. Without its reference the request is still recognised as a
  // title and gets the title message; with an unknown genre it gets the general one.
  Json sansReference = titre;
  sansReference.erase("reference");
  Json genreInconnu = titre;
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
  const auto sansJeton = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(titre));
  EXPECT_EQ(sansJeton.statut, 401);
}

// Budget des rendus demandés par les appareils : texte borné, un rendu à la fois par session,
// et une voie de rendu à part, que les documents du poste ne partagent pas.
TEST(RouteDocumentWifi, LesRendusDesAppareilsNeRetiennentNiLeurSessionNiLePoste) {
  HorlogeFixe horloge{kT0Wifi};
  essai::DossierTemporaire donnees;
  // The mutex, the condition and both flags are captured by reference in the handler, so they are
  // declared before the runtime: locals are destroyed in reverse order and the runtime goes first.
  std::mutex m;
  std::condition_variable cv;
  bool dedans = false, libere = false;
  auto options = essai::optionsEssai(horloge, donnees);
  // The body "lent" parks the handler until the test sets libere, which imitates a long rendering
  // without depending on its speed. Any other body goes straight to the real route.
  options.document = [&](const Json& compte, const RequeteHttp& requete) {
    if (requete.corps == "lent") {
      std::unique_lock l(m);
      dedans = true;
      cv.notify_all();
      cv.wait(l, [&] { return libere; });
    }
    return repondreDocumentWifi(compte, requete);
  };
  WifiRuntime runtime(std::move(options));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotWifi()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  const auto connecter = [&] {
    return essai::appelerApi(port, "POST", "/api/wifi/login",
                             ecrireJson(Json{{"identifiant", "lecteur1"}, {"pin_hash_hex", std::string(64, '4')}}))
        .json.value("token", "");
  };
  // Two sessions of the same account, to tell a limit per session from a limit per account.
  const std::string jeton = connecter(), autre = connecter();

  Json lourde = demande();
  lourde["lignes"] = Json::array();
  // 20 rows of 15,000 characters make 300,000 bytes of text, above the limit of 256 × 1024 =
  // 262,144.
  for (int i = 0; i < 20; ++i) lourde["lignes"].push_back(Json::array({"Ligne", std::string(15000, 'm')}));
  const auto refus = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(lourde), jeton);
  EXPECT_EQ(refus.statut, 400);
  EXPECT_EQ(refus.json["erreur"],
            "Document trop volumineux pour être préparé depuis un appareil collaborateur : au plus 256 Kio de texte. "
            "Filtrez la liste ou imprimez-le depuis le poste.");

  // Sent from another thread, since the call returns only when the handler answers, and the
  // handler now waits for this test.
  auto premier = std::async(std::launch::async, [&] { return essai::appelerApi(port, "POST", "/api/wifi/document", "lent", jeton); });
  {
    std::unique_lock l(m);
    // Waits until the first request is really inside the handler. Without this the second request
    // could arrive first and get its PDF instead of a 429.
    cv.wait(l, [&] { return dedans; });
  }
  const auto second = essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()), jeton);
  EXPECT_EQ(second.statut, 429);
  EXPECT_EQ(second.json["erreur"], "Un document est déjà en préparation pour cet appareil : attendez qu'il soit prêt.");
  // The other session is served while the first is still parked: neither the account nor the
  // server as a whole is held up.
  EXPECT_EQ(essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()), autre).statut, 200);
  {
    // The flag changes under the mutex, so the handler cannot test it, miss the change and then
    // sleep through the notification.
    std::lock_guard l(m);
    libere = true;
  }
  cv.notify_all();
  EXPECT_EQ(premier.get().statut, 400);  // « lent » n'est pas du JSON : refusé une fois libéré
  // The first request ended in a refusal, and the session must still get its turn back.
  EXPECT_EQ(essai::appelerApi(port, "POST", "/api/wifi/document", ecrireJson(demande()), jeton).statut, 200);

  // Le moteur du poste tenu (un long rendu du Propriétaire) : un rendu de la voie des
  // collaborateurs aboutit quand même, et réciproquement.
  auto poste = MoteurTexte::obtenir();
  ASSERT_TRUE(poste.ok()) << poste.message();
  // Holds the workstation engine's lock in this thread for as long as the other rendering is being
  // timed.
  std::unique_lock tenu((*poste)->verrou());
  auto collaborateur = std::async(std::launch::async, [] {
    // Built inside the task, so the choice of lane is made on the thread that renders, not on the
    // thread that holds the lock.
    const VoieRenduDuFil voie(VoieRendu::Collaborateurs);
    return rendreDemandePdf(demande()).ok();
  });
  // The result is stored before the unlock, so it says whether the rendering finished while the
  // lock was still held. Measured afterwards, it would prove nothing.
  const bool pret = collaborateur.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  tenu.unlock();  // jamais d'attente sans fin, même quand l'essai échoue
  EXPECT_TRUE(pret);
  EXPECT_TRUE(collaborateur.get());
}

}  // namespace
}  // namespace korvan

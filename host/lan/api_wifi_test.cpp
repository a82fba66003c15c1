// L'API du réseau local par un vrai client sur 127.0.0.1 contre le vrai serveur : chaque ligne
// des tables de réponses (statuts et messages exacts), l'aiguillage et les fichiers statiques.
#include "host/lan/api_wifi.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "core/store/regles_ecriture.h"
#include "core/store/taille_fiche.h"
#include "host/lan/essai_wifi.h"

namespace korvan {
namespace {

using essai::appelerApi;
using essai::DossierTemporaire;
using essai::ReponseApi;

constexpr std::int64_t kT0 = 1'780'000'000'000;

std::string hex(char c, std::size_t n = 64) { return std::string(n, c); }

// Builds an account as the host would push it, secrets included. An empty mdp means the account
// has no password, which the salt route reports as a_mot_de_passe false; with a value, login also
// requires the password digest.
Json compte(const char* id, const char* identifiant, Json role, char pin, std::string mdp = {}, bool actif = true,
            bool premier = false) {
  Json c{{"id", id}, {"identifiant", identifiant}, {"nom_complet", std::string("Nom ") + identifiant}};
  // A null role leaves the key out altogether instead of storing null, which is how the account
  // "sansrole" covers the missing-role rules.
  if (!role.is_null()) c["role"] = role;
  c["sel_hex"] = hex('5', 32);
  c["pin_hash_hex"] = hex(pin);
  c["mot_de_passe_hash_hex"] = mdp;
  c["actif"] = actif;
  c["premier_acces"] = premier;
  c["telephone_whatsapp"] = "+242";
  return c;
}

// Order matters here, because tests reach entries by index. Among the accounts, 1 is gestion, 2
// operateur1, 3 lecteur1 and 5 nouveau; among the invitations, 0 is code 111111, 1 is 222222, 3 is
// 444444 and 6 is 777777. Insert new entries at the end, or those tests will read the wrong one.
// The table "bizarre" holds a number on purpose, to show that a table that is not an array passes
// through.
Json snapshotEssai() {
  return Json{
      {"app_nom", "KORVAN Tavelor"},
      {"app_version", "1.0.1"},
      {"identifiant_paquet", "com.korvan.tavelor"},
      {"structure", {{"nomOrganisme", "Menuiserie Test"}, {"ville", "Brazzaville"}}},
      {"comptes", Json::array({compte("c-prop", "Patron", "proprietaire", 'a'),
                               compte("c-gest", "gestion", "gestionnaire", '1', hex('2')),
                               compte("c-oper", "operateur1", "operateur", '3'),
                               compte("c-lect", "lecteur1", "lecteur", '4'),
                               compte("c-inac", "ancien", "operateur", '5', {}, false),
                               compte("c-prem", "nouveau", "operateur", '6', hex('7'), true, true),
                               compte("c-sans", "sansrole", nullptr, '8'),
                               compte("c-chef", "chef", "chef", '9'),
                               // Identifiants en minuscules comme les écrit l'interface (toLowerCase).
                               compte("c-grec", "οδυσσευς", "operateur", '3'),
                               compte("c-turc", "i\u0307lker", "operateur", '3')})},
      {"invitations",
       Json::array({
           {{"code", "111111"}, {"collaborateur_id", "c-oper"}, {"identifiant", "operateur1"}, {"statut", "active"},
            {"expire_le_ms", kT0 + 900000}},
           {{"code", "222222"}, {"collaborateur_id", "c-oper"}, {"statut", "consommee"}},
           {{"code", "333333"}, {"collaborateur_id", "c-oper"}, {"statut", "annulee"}},
           {{"code", "444444"}, {"collaborateur_id", "c-oper"}, {"statut", "active"}, {"expire_le_ms", kT0 - 1}},
           {{"code", "555555"}, {"collaborateur_id", "c-absent"}, {"identifiant", "personne"}, {"statut", "active"}},
           {{"code", "666666"}, {"collaborateur_id", "c-inac"}, {"statut", "active"}},
           {{"code", "777777"}, {"collaborateur_id", "autre"}, {"identifiant", "GESTION"}, {"statut", "reservee"}},
       })},
      {"tables",
       {{"commandes", Json::array({{{"id", "r1"}, {"client", "A"}, {"version_enregistrement", 5},
                                    {"cree_le", "2026-01-01T00:00:00.000Z"}}})},
        {"stocks", Json::array()},
        {"bizarre", 42}}},
      {"tombstones", Json::array({{{"table", "stocks"}, {"id", "s9"}, {"deleted_at", "x"}, {"deleted_by", "y"}}})},
  };
}

// Supplies the embedded web files keyed by request path. The page has no host marker and its type
// has no charset; the routing test expects the server to add both, while the script must come out
// with its type and text unchanged.
std::map<std::string, RessourceDecompressee> ressourcesEssai() {
  return {{"/index.html", {"<html><head><title>K</title></head><body>é</body></html>", "text/html"}},
          {"/assets/app.js", {"console.log(1)", "text/javascript"}}};
}

// Shared setup for the network tests. Port 0 lets the system pick a free port, which is read back
// from the start report, so test runs do not compete for a fixed one. Requests go through a socket
// to that port, while etat reaches into the same runtime's memory to inspect or alter it between
// requests.
class ApiWifi : public ::testing::Test {
 protected:
  // The static folder given to the runtime is the subfolder x, and secret.txt sits one level above
  // it. The fatal assertion on the start report keeps the test body from running against a server
  // that never came up.
  void SetUp() override {
    dist_.ecrire("local.css", "body{}");
    dist_.ecrire("secret.txt", "secret");
    runtime_ = std::make_unique<WifiRuntime>(essai::optionsEssai(horloge_, donnees_, ressourcesEssai(), dist_.chemin() / "x"));
    // dist = <tmp>/x : « ../secret.txt » y désignerait un fichier réel.
    dist_.ecrire("x/local.css", "body{}");
    auto rapport = runtime_->demarrer(0, ecrireJson(snapshotEssai()));
    ASSERT_TRUE(rapport) << rapport.message();
    port_ = (*rapport)["port"].get<std::uint16_t>();
  }

  // An empty token stands for a request without authentication: the tests that leave it out expect
  // the "missing token" refusal, not the "unknown session" one.
  ReponseApi api(const std::string& methode, const std::string& cible, const std::string& corps = {},
                 const std::string& jeton = {}) {
    return appelerApi(port_, methode, cible, corps, jeton);
  }
  ReponseApi poster(const std::string& cible, const Json& corps, const std::string& jeton = {}) {
    return api("POST", cible, ecrireJson(corps), jeton);
  }
  // Logs in and returns the session token for later calls. The password digest is sent even when
  // empty, which accounts without a password accept. The check is non-fatal because a gtest fatal
  // assertion cannot be used in a function that returns a value; after a failed login the caller
  // goes on with an empty token.
  std::string connecter(const std::string& identifiant, char pin, const std::string& mdp = {}) {
    const auto r = poster("/api/wifi/login", {{"identifiant", identifiant}, {"pin_hash_hex", hex(pin)},
                                              {"mot_de_passe_hash_hex", mdp}});
    EXPECT_EQ(r.statut, 200) << r.corps;
    return r.json.value("token", "");
  }
  ReponseApi muter(const std::string& jeton, Json corps) { return poster("/api/wifi/mutate", corps, jeton); }
  // Runs f on the live server state, bypassing the routes, for conditions that are slow or
  // impossible to reach by requests. A callback that only modifies the state still has to return
  // something, hence the empty Json in such lambdas.
  Json etat(const std::function<Json(EtatServeurWifi&)>& f) { return runtime_->avecEtat(f); }
  // Compares the whole body rather than just the message, so an extra field leaking into a refusal
  // fails the test as well. The status check prints the body to make a wrong refusal readable.
  static void attendreRefus(const ReponseApi& r, int statut, const std::string& message) {
    EXPECT_EQ(r.statut, statut) << r.corps;
    EXPECT_EQ(r.type, "application/json; charset=utf-8");
    EXPECT_EQ(r.json, (Json{{"ok", false}, {"erreur", message}})) << r.corps;
  }

  // The clock and folders are declared before the runtime, so they are destroyed after it. The
  // runtime keeps following this clock once started, since advancing it changes later answers, so
  // it must not outlive it.
  HorlogeFixe horloge_{kT0};
  DossierTemporaire donnees_, dist_;
  std::unique_ptr<WifiRuntime> runtime_;
  std::uint16_t port_ = 0;
};

// ---- Aiguillage et fichiers ------------------------------------------------------------------

TEST_F(ApiWifi, Aiguillage) {
  // The expected page carries the host marker just before the closing head tag. Comparing the
  // complete text also shows that the accented body survives byte for byte.
  const std::string page = std::string("<html><head><title>K</title>") + std::string(kMarqueurHoteWifi) +
                           "</head><body>é</body></html>";
  // The path alone does not select an API route: GET on login and HEAD on info are not routes, so
  // they fall through to static serving and receive the page. In these cases a path without a file
  // extension gets the page, while one that names a missing file gets 404. POST on document is
  // refused because the fixture supplies no renderer for it.
  const struct {
    const char* methode;
    const char* cible;
    int statut;
    const char* type;
    std::string corps;
  } cas[] = {
      {"OPTIONS", "/api/wifi/mutate", 204, "text/plain", ""},
      {"OPTIONS", "*", 204, "text/plain", ""},
      {"GET", "/", 200, "text/html; charset=utf-8", page},
      {"GET", "/api/wifi/login", 200, "text/html; charset=utf-8", page},
      {"HEAD", "/api/wifi/info", 200, "text/html; charset=utf-8", page},  // HEAD : corps compris
      {"GET", "/rejoindre-equipe?invite=123456", 200, "text/html; charset=utf-8", page},
      {"GET", "/rejoindre-equipe/code", 200, "text/html; charset=utf-8", page},
      {"GET", "/equipe/liste", 200, "text/html; charset=utf-8", page},
      {"GET", "/assets/app.js", 200, "text/javascript", "console.log(1)"},
      {"GET", "/local.css", 200, "text/css; charset=utf-8", "body{}"},
      {"GET", "/LOCAL.CSS", 404, "text/plain", "Not Found"},
      {"GET", "/assets/absent.js", 404, "text/plain", "Not Found"},
      {"GET", "/../secret.txt", 404, "text/plain", "Not Found"},
      {"GET", "/%2e%2e/secret.txt", 404, "text/plain", "Not Found"},
      {"GET", "/x/..%2Fsecret.txt", 404, "text/plain", "Not Found"},
      {"GET", "/local.css%00.png", 404, "text/plain", "Not Found"},
      {"POST", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
      {"PUT", "/", 405, "text/plain", "Method Not Allowed"},
      {"DELETE", "/api/wifi/mutate", 405, "text/plain", "Method Not Allowed"},
      {"get", "/", 405, "text/plain", "Method Not Allowed"},
      {"POST", "/api/wifi/document", 405, "text/plain", "Method Not Allowed"},
      // Le pont de commandes du poste n'est jamais exposé sur le réseau.
      {"POST", "/__korvan/commande/etat_serveur_wifi", 405, "text/plain", "Method Not Allowed"},
      {"GET", "/__korvan/commande/etat_serveur_wifi", 200, "text/html; charset=utf-8", page},
  };
  // Non-fatal checks let the whole table run, and the method and path printed with a failure
  // identify the row.
  for (const auto& c : cas) {
    const auto r = api(c.methode, c.cible);
    EXPECT_EQ(r.statut, c.statut) << c.methode << " " << c.cible;
    EXPECT_EQ(r.type, c.type) << c.methode << " " << c.cible;
    EXPECT_EQ(r.corps, c.corps) << c.methode << " " << c.cible;
  }
}

TEST(ApiWifiSansPage, PageAbsente) {
  // Uses its own runtime because the fixture always loads a page. With neither embedded files nor
  // a static folder, a path that would normally return the page must give a plain 404 with its own
  // text, and an empty object is accepted as the starting snapshot.
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  WifiRuntime runtime(essai::optionsEssai(horloge, donnees));
  auto rapport = runtime.demarrer(0, "{}");
  ASSERT_TRUE(rapport);
  const auto r = appelerApi((*rapport)["port"].get<std::uint16_t>(), "GET", "/rejoindre-equipe");
  EXPECT_EQ(r.statut, 404);
  EXPECT_EQ(r.type, "text/plain");
  EXPECT_EQ(r.corps, "index.html introuvable");
}

// ---- info et salt ----------------------------------------------------------------------------

TEST_F(ApiWifi, Info) {
  // No token is sent: this route must answer before a device has logged in. The revision is
  // already 1 because starting with a snapshot counts as the first one.
  const auto r = api("GET", "/api/wifi/info");
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json, (Json{{"ok", true}, {"mode_principal", true}, {"app_nom", "KORVAN Tavelor"},
                          {"app_version", "1.0.1"}, {"structure_nom", "Menuiserie Test"}, {"revision", 1}}));
  // The name is a number instead of text, so the route must fall back to its default name rather
  // than fail or print 7. The pushed snapshot holds nothing but the structure, which is accepted.
  ASSERT_TRUE(runtime_->majSnapshot(R"({"structure":{"nomOrganisme":7}})"));
  EXPECT_EQ(api("GET", "/api/wifi/info").json["structure_nom"], "Mon Entreprise");
}

TEST_F(ApiWifi, Sel) {
  // One expected answer serves four spellings of the same request: exact, with encoded spaces and
  // capitals, with a plus sign read as a space, and with the parameter repeated, where the first
  // value wins.
  const Json gestion{{"ok", true}, {"sel_hex", hex('5', 32)}, {"a_mot_de_passe", true}, {"premier_acces", false}};
  // The revoked and unknown cases differ in status and message, 403 against 404, and a missing
  // parameter is treated as an unknown identifier. In the last two rows the capitals must be
  // lowered by whole-word rules: converting letter by letter would give a different final sigma
  // and would not find the stored account.
  const struct {
    const char* cible;
    int statut;
    Json corps;
  } cas[] = {
      {"/api/wifi/salt?identifiant=gestion", 200, gestion},
      {"/api/wifi/salt?x=1&identifiant=%20GESTION%20", 200, gestion},
      {"/api/wifi/salt?identifiant=+Gestion", 200, gestion},
      {"/api/wifi/salt?identifiant=gestion&identifiant=autre", 200, gestion},
      {"/api/wifi/salt?identifiant=operateur1", 200,
       {{"ok", true}, {"sel_hex", hex('5', 32)}, {"a_mot_de_passe", false}, {"premier_acces", false}}},
      {"/api/wifi/salt?identifiant=nouveau", 200,
       {{"ok", true}, {"sel_hex", hex('5', 32)}, {"a_mot_de_passe", true}, {"premier_acces", true}}},
      {"/api/wifi/salt?identifiant=ancien", 403, {{"ok", false}, {"erreur", "Ce compte a été révoqué par le Propriétaire."}}},
      {"/api/wifi/salt?identifiant=inconnu", 404,
       {{"ok", false}, {"erreur", "Identifiant collaborateur introuvable sur l'appareil maître."}}},
      {"/api/wifi/salt", 404, {{"ok", false}, {"erreur", "Identifiant collaborateur introuvable sur l'appareil maître."}}},
      // Même règle de minuscules que le navigateur : sigma final, « İ » en deux points de code.
      {"/api/wifi/salt?identifiant=%CE%9F%CE%94%CE%A5%CE%A3%CE%A3%CE%95%CE%A5%CE%A3", 200,
       {{"ok", true}, {"sel_hex", hex('5', 32)}, {"a_mot_de_passe", false}, {"premier_acces", false}}},
      {"/api/wifi/salt?identifiant=%C4%B0LKER", 200,
       {{"ok", true}, {"sel_hex", hex('5', 32)}, {"a_mot_de_passe", false}, {"premier_acces", false}}},
  };
  for (const auto& c : cas) {
    const auto r = api("GET", c.cible);
    EXPECT_EQ(r.statut, c.statut) << c.cible;
    EXPECT_EQ(r.json, c.corps) << c.cible;
  }
}

// ---- rejoindre -------------------------------------------------------------------------------

TEST_F(ApiWifi, Rejoindre) {
  // Each row isolates one reason for refusal. Code 444444 expired one millisecond before the fixed
  // clock. Code 555555 fails both ways of finding an account, since neither its id nor its
  // identifier matches one, and 666666 finds an account that is inactive.
  const struct {
    const char* code;
    int statut;
    const char* erreur;
  } refus[] = {
      {"000000", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"", 404, "Code d'invitation introuvable sur l'appareil maître."},
      {"222222", 400, "Cette invitation a déjà été utilisée."},
      {"333333", 400, "Cette invitation a été annulée."},
      {"444444", 400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
      {"555555", 404, "Compte collaborateur associé introuvable."},
      {"666666", 403, "Ce compte collaborateur a été révoqué."},
  };
  for (const auto& c : refus) attendreRefus(poster("/api/wifi/rejoindre", {{"code", c.code}}), c.statut, c.erreur);
  // Seule l'expiration a changé un statut.
  auto tirage = runtime_->tirerMutations();
  // The list of invitations is handed over because one of them changed. It arrives whole and in
  // its original order, which is why index 3 is code 444444.
  ASSERT_TRUE(tirage["invitations_maj"].is_array());
  EXPECT_EQ(tirage["invitations_maj"][3]["statut"], "expiree");
  EXPECT_EQ(tirage["invitations_maj"][1]["statut"], "consommee");

  // Spaces around the code are ignored. The answer gives the phone what it needs to log in next:
  // the identifier, the salt, and whether a password or a first-access change will be asked for.
  const auto r = poster("/api/wifi/rejoindre", {{"code", " 111111 "}, {"device_label", "Tél"}});
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json, (Json{{"ok", true}, {"identifiant", "operateur1"}, {"nom_complet", "Nom operateur1"},
                          {"role", "operateur"}, {"premier_acces", false}, {"a_mot_de_passe", false},
                          {"sel_hex", hex('5', 32)}}));
  // Invitation trouvée par l'identifiant (casse ignorée) quand l'id ne désigne personne ;
  // « reservee » se rejoint encore. Un compte sans rôle est annoncé « operateur ».
  const auto g = poster("/api/wifi/rejoindre", {{"code", "777777"}});
  EXPECT_EQ(g.statut, 200);
  // The invitation stores the identifier in capitals and an id that matches nobody, so the
  // lower-case account name in the answer shows that the second lookup found the account itself.
  EXPECT_EQ(g.json["identifiant"], "gestion");
  EXPECT_EQ(g.json["a_mot_de_passe"], true);

  tirage = runtime_->tirerMutations();
  // Joining moved code 111111 from active to reservee, not to consommee: a code is used up when a
  // login presents it, as the accepted-login test shows.
  EXPECT_EQ(tirage["invitations_maj"][0]["statut"], "reservee");
  EXPECT_EQ(tirage["sessions"], Json::array());  // rejoindre ne crée pas de session
}

TEST_F(ApiWifi, RejoindreCompteSansRole) {
  // This snapshot carries nothing but invitations, yet the account c-sans is still found
  // afterwards: a section missing from a pushed snapshot leaves the stored one in place.
  ASSERT_TRUE(runtime_->majSnapshot(ecrireJson(Json{
      {"invitations", Json::array({{{"code", "888888"}, {"collaborateur_id", "c-sans"}, {"statut", "active"}}})}})));
  const auto r = poster("/api/wifi/rejoindre", {{"code", "888888"}});
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json["role"], "operateur");
}

// ---- login -----------------------------------------------------------------------------------

TEST_F(ApiWifi, ConnexionRefus) {
  // The rows follow the order of the checks: account found, account active, PIN, password, then
  // first access. An inactive account is refused even with its right PIN. A digest that is empty,
  // one character short or a number counts as a wrong PIN, not as a malformed request. The last
  // row has both secrets right and fails because the new salt and PIN digest are too short.
  const struct {
    Json corps;
    int statut;
    const char* erreur;
  } cas[] = {
      {{{"identifiant", "inconnu"}, {"pin_hash_hex", hex('1')}}, 401, "Identifiant introuvable sur l'appareil maître."},
      {{{"identifiant", "ancien"}, {"pin_hash_hex", hex('5')}}, 403,
       "Ce compte collaborateur a été révoqué par le Propriétaire."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", hex('0')}, {"mot_de_passe_hash_hex", hex('2')}}, 401,
       "Code PIN incorrect."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", ""}, {"mot_de_passe_hash_hex", hex('2')}}, 401, "Code PIN incorrect."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", hex('1', 63)}, {"mot_de_passe_hash_hex", hex('2')}}, 401,
       "Code PIN incorrect."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", 11111}, {"mot_de_passe_hash_hex", hex('2')}}, 401,
       "Code PIN incorrect."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", hex('1')}, {"mot_de_passe_hash_hex", hex('3')}}, 401,
       "Mot de passe incorrect."},
      {{{"identifiant", "gestion"}, {"pin_hash_hex", hex('1')}}, 401, "Mot de passe incorrect."},
      {{{"identifiant", "nouveau"}, {"pin_hash_hex", hex('6')}, {"mot_de_passe_hash_hex", hex('7')},
        {"nouveau_sel_hex", "ab"}, {"nouveau_pin_hash_hex", "cd"}},
       400,
       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN "
       "à 6 chiffres."},
  };
  // Chaque cas après la plus longue attente possible : le frein aux essais (éprouvé plus bas)
  // ne se mêle pas de cette table.
  for (const auto& c : cas) {
    horloge_.avancer(static_cast<std::int64_t>(kAttenteMaxMs));
    attendreRefus(poster("/api/wifi/login", c.corps), c.statut, c.erreur);
  }
  // Corps non JSON, ou sans Content-Length : objet vide.
  horloge_.avancer(static_cast<std::int64_t>(kAttenteMaxMs));
  attendreRefus(api("POST", "/api/wifi/login", "pas du json"), 401, "Identifiant introuvable sur l'appareil maître.");
  const auto sans_longueur =
      appelerApi(port_, "POST", "/api/wifi/login");  // corps vide, aucun Content-Length
  attendreRefus(sans_longueur, 401, "Identifiant introuvable sur l'appareil maître.");
  // Refus : rien n'a changé.
  const auto tirage = runtime_->tirerMutations();
  // A null list means no account was changed, which differs from an empty list of accounts.
  EXPECT_TRUE(tirage["comptes_maj"].is_null());
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.sessions; }), Json::array());
}

TEST_F(ApiWifi, ConnexionAcceptee) {
  // The label is 100 characters long so that the stored session shows the cut to 80.
  const std::string libelle(100, 'x');
  // The identifier has capitals and spaces and the invitation code has spaces around it; both must
  // still match. Presenting the code at login is what marks that invitation as used.
  const auto r = poster("/api/wifi/login", {{"identifiant", "  GESTION "}, {"pin_hash_hex", hex('1')},
                                            {"mot_de_passe_hash_hex", hex('2')}, {"device_label", libelle},
                                            {"code_invite", " 777777 "}});
  ASSERT_EQ(r.statut, 200) << r.corps;
  const std::string jeton = r.json["token"];
  // A token is 64 lower-case hexadecimal digits. Its value is unpredictable, so the test checks
  // its form and reuses the received value in the comparisons below.
  EXPECT_EQ(jeton.size(), 64u);
  EXPECT_EQ(jeton.find_first_not_of("0123456789abcdef"), std::string::npos);
  // The expected public view is the stored account minus its three secret fields. Everything else,
  // such as the phone number, is returned.
  Json vue = compte("c-gest", "gestion", "gestionnaire", '1', hex('2'));
  vue.erase("sel_hex");
  vue.erase("pin_hash_hex");
  vue.erase("mot_de_passe_hash_hex");
  EXPECT_EQ(r.json, (Json{{"ok", true}, {"token", jeton}, {"compte", vue},
                          {"structure", snapshotEssai()["structure"]}, {"revision", 1}}));

  const Json session = etat([](EtatServeurWifi& e) { return e.sessions.back(); });
  // The whole session record is compared. The expiry is 86,400,000 ms after creation, which is 24
  // hours, and the activity time starts equal to the creation time.
  EXPECT_EQ(session, (Json{{"token", jeton}, {"compte_id", "c-gest"}, {"identifiant", "gestion"},
                           {"nom_complet", "Nom gestion"}, {"role", "gestionnaire"}, {"device_label", std::string(80, 'x')},
                           {"cree_le_ms", kT0}, {"derniere_activite_ms", kT0}, {"expire_le_ms", kT0 + 86400000},
                           {"revoquee", false}}));
  const auto tirage = runtime_->tirerMutations();
  EXPECT_EQ(tirage["invitations_maj"][6]["statut"], "consommee");
  // An ordinary login changes no account, so nothing about accounts is sent back to the host.
  EXPECT_TRUE(tirage["comptes_maj"].is_null());
  // Le fichier d'état a été écrit par la connexion.
  const auto fichier = lireFichierEtatWifi(donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json");
  ASSERT_TRUE(fichier);
  EXPECT_EQ((*fichier)["sessions"][0]["token"], jeton);

  // Libellé par défaut ; compte sans rôle → session « operateur » ; un compte peut avoir
  // plusieurs sessions.
  ASSERT_EQ(poster("/api/wifi/login", {{"identifiant", "sansrole"}, {"pin_hash_hex", hex('8')}}).statut, 200);
  ASSERT_EQ(poster("/api/wifi/login", {{"identifiant", "sansrole"}, {"pin_hash_hex", hex('8')}}).statut, 200);
  const Json sessions = etat([](EtatServeurWifi& e) { return e.sessions; });
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[1]["device_label"], "Appareil collaborateur");
  EXPECT_EQ(sessions[1]["role"], "operateur");
  EXPECT_NE(sessions[1]["token"], sessions[2]["token"]);
}

TEST_F(ApiWifi, LibelleCoupeAQuatreVingtsCaracteres) {
  // The label has 82 characters but 85 bytes. Cutting at 80 characters keeps 79 letters and the
  // whole first accented letter, 81 bytes; cutting at 80 bytes would split that letter and leave
  // invalid UTF-8.
  const std::string libelle = std::string(79, 'a') + "éèà";  // coupé par caractères, pas par octets
  ASSERT_EQ(poster("/api/wifi/login", {{"identifiant", "operateur1"}, {"pin_hash_hex", hex('3')},
                                       {"device_label", libelle}}).statut,
            200);
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.sessions.back()["device_label"]; }), std::string(79, 'a') + "é");
}

TEST_F(ApiWifi, PremierAcces) {
  // First access uses a single request: the temporary PIN and password digests prove the identity,
  // and the new salt and digests replace them at once.
  const auto r = poster("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", hex('6')},
                                            {"mot_de_passe_hash_hex", hex('7')}, {"nouveau_sel_hex", hex('c', 32)},
                                            {"nouveau_pin_hash_hex", hex('d')}, {"nouveau_mdp_hash_hex", hex('e')}});
  ASSERT_EQ(r.statut, 200) << r.corps;
  // The returned view already reflects the change, while the new digests and salt stay out of it.
  EXPECT_EQ(r.json["compte"]["premier_acces"], false);
  EXPECT_FALSE(r.json["compte"].contains("pin_hash_hex"));
  EXPECT_FALSE(r.json["compte"].contains("sel_hex"));
  // The salt route must give the new salt straight away. With the old one, the phone would compute
  // a digest that no longer matches the stored one.
  EXPECT_EQ(api("GET", "/api/wifi/salt?identifiant=nouveau").json["sel_hex"], hex('c', 32));

  // L'ancien PIN ne vaut plus ; le nouveau, si.
  attendreRefus(poster("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", hex('6')},
                                          {"mot_de_passe_hash_hex", hex('7')}}),
                401, "Code PIN incorrect.");
  EXPECT_EQ(poster("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", hex('d')},
                                       {"mot_de_passe_hash_hex", hex('e')}}).statut,
            200);

  // Un snapshot poussé avant le tirage ne défait pas la personnalisation…
  ASSERT_TRUE(runtime_->majSnapshot(ecrireJson(snapshotEssai())));
  EXPECT_EQ(api("GET", "/api/wifi/salt?identifiant=nouveau").json["sel_hex"], hex('c', 32));
  // … le tirage la livre au poste, puis le snapshot suivant remplace les comptes.
  const auto tirage = runtime_->tirerMutations();
  // The pull carries the complete account list, secrets included, so the host can store the new
  // digests. Index 5 is the account "nouveau".
  ASSERT_TRUE(tirage["comptes_maj"].is_array());
  const Json& nouveau = tirage["comptes_maj"][5];
  EXPECT_EQ(nouveau["pin_hash_hex"], hex('d'));
  EXPECT_EQ(nouveau["mot_de_passe_hash_hex"], hex('e'));
  EXPECT_EQ(nouveau["sel_hex"], hex('c', 32));
  EXPECT_EQ(nouveau["premier_acces"], false);
  // The same old snapshot now wins, because the change was handed over by the pull and is no
  // longer protected. The salt going back to the original value proves it.
  ASSERT_TRUE(runtime_->majSnapshot(ecrireJson(snapshotEssai())));
  EXPECT_EQ(api("GET", "/api/wifi/salt?identifiant=nouveau").json["sel_hex"], hex('5', 32));
}

// ---- frein aux essais de PIN -----------------------------------------------------------------

TEST_F(ApiWifi, SixiemeEssaiRefuseMemeAvecLeBonPin) {
  // The wrong attempts write the identifier with a capital and the right ones without, so the test
  // also shows that both spellings share one counter.
  const Json faux{{"identifiant", "Operateur1"}, {"pin_hash_hex", hex('0')}};
  const Json juste{{"identifiant", "operateur1"}, {"pin_hash_hex", hex('3')}};
  const std::string attente = "Trop de tentatives : réessayez dans 1 minute(s).";
  // The server runs in the test process, so its log line can be captured from standard error. The
  // capture covers just the five failures.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) attendreRefus(poster("/api/wifi/login", faux), 401, "Code PIN incorrect.");
  const std::string journal = testing::internal::GetCapturedStderr();
  // Une ligne pour l'attente ouverte : l'identifiant, jamais l'empreinte.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), '\n'), 1) << journal;
  EXPECT_NE(journal.find("operateur1"), std::string::npos) << journal;
  // L'adresse vient de la connexion elle-même (couche HTTP).
  EXPECT_NE(journal.find("127.0.0.1"), std::string::npos) << journal;
  EXPECT_EQ(journal.find(hex('0')), std::string::npos);

  // Pendant l'attente (30 s), le bon PIN n'est même pas examiné.
  attendreRefus(poster("/api/wifi/login", juste), 429, attente);
  // At 29,999 ms one millisecond of the wait is left, and the message still says one minute
  // because the remainder is rounded up. One more millisecond makes the full 30 seconds and the
  // PIN is examined again.
  horloge_.avancer(29'999);
  attendreRefus(poster("/api/wifi/login", juste), 429, attente);
  // Not one session exists, which confirms that the right PIN was refused during the wait rather
  // than accepted with a misleading status.
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.sessions.size(); }), 0u);
  horloge_.avancer(1);
  ASSERT_EQ(poster("/api/wifi/login", juste).statut, 200);

  // Le succès a remis le compte à zéro : cinq échecs de nouveau avant l'attente…
  for (int i = 0; i < 5; ++i) attendreRefus(poster("/api/wifi/login", faux), 401, "Code PIN incorrect.");
  attendreRefus(poster("/api/wifi/login", juste), 429, attente);
  // … puis chaque échec après une attente la double, jusqu'à 15 minutes.
  const struct {
    std::int64_t attendu_ms;
    const char* message;
  } suite[] = {{30'000, "Trop de tentatives : réessayez dans 1 minute(s)."},
               {60'000, "Trop de tentatives : réessayez dans 2 minute(s)."},
               {120'000, "Trop de tentatives : réessayez dans 4 minute(s)."},
               {240'000, "Trop de tentatives : réessayez dans 8 minute(s)."},
               {480'000, "Trop de tentatives : réessayez dans 15 minute(s)."},
               {900'000, "Trop de tentatives : réessayez dans 15 minute(s)."}};
  for (const auto& c : suite) {
    horloge_.avancer(c.attendu_ms);
    attendreRefus(poster("/api/wifi/login", faux), 401, "Code PIN incorrect.");
    // The right PIN is used as the probe. It is refused without being examined, so it neither
    // resets the counter nor lengthens the wait being measured.
    attendreRefus(poster("/api/wifi/login", juste), 429, c.message);
  }
}

// Règles du frein par route, sans réseau : l'adresse du client est donnée à la main.
class ContexteEssai final : public ContexteApiWifi {
 public:
  std::uint64_t maintenantMs() const override { return t; }
  std::string maintenantIso() const override { return isoDepuisMs(static_cast<std::int64_t>(t)); }
  // Returning nothing means there is no state file, so the handler prepares no disk write. The
  // counter records how many times the handler asked for a snapshot of the state.
  std::optional<EcritureEtatWifi> instantaneEtat(const EtatServeurWifi&) override {
    ++ecritures;
    return std::nullopt;
  }
  // Tokens are numbered rather than random, which keeps them distinct and predictable.
  std::string nouveauJeton(std::uint64_t) override { return "jeton-" + std::to_string(++jetons); }
  // Public so that a test can move time forward between two calls; the handler sees time solely
  // through this context.
  std::uint64_t t = kT0;
  int ecritures = 0;
  int jetons = 0;
};

TEST(ApiWifiFrein, ParIdentifiantEtParAdresse) {
  EtatServeurWifi etat;
  // Loads the mirror directly, without a runtime, a lock or a port. The handler takes the state
  // and the context as parameters, which makes this possible.
  appliquerSnapshot(etat, snapshotEssai());
  ContexteEssai contexte;
  // Calls the login route with a body that is already parsed and an address chosen by the caller.
  // Over the network, all attempts would come from the same loopback address, and the two counters
  // could not be told apart.
  const auto essayer = [&](const char* identifiant, char pin, const char* adresse, std::string mdp = {}) {
    const RequeteHttp requete;
    return traiterApiWifi(RouteWifi::Connexion, requete,
                          Json{{"identifiant", identifiant}, {"pin_hash_hex", hex(pin)}, {"mot_de_passe_hash_hex", mdp}},
                          adresse, etat, contexte);
  };
  const struct {
    const char* identifiant;
    char pin;
    const char* adresse;
    std::string mdp;
    int statut;
    bool journal;
  } cas[] = {
      // Cinq mauvais PIN depuis une adresse : le cinquième ouvre l'attente.
      {"operateur1", '0', "10.0.0.2", "", 401, false},
      {"operateur1", '0', "10.0.0.2", "", 401, false},
      {"operateur1", '0', "10.0.0.2", "", 401, false},
      {"operateur1", '0', "10.0.0.2", "", 401, false},
      {"operateur1", '0', "10.0.0.2", "", 401, true},
      {"OPERATEUR1", '3', "10.0.0.9", "", 429, false},  // l'identifiant attend, d'où qu'on vienne
      {"lecteur1", '4', "10.0.0.2", "", 429, false},    // l'adresse attend, quel que soit le compte
      {"lecteur1", '4', "10.0.0.3", "", 200, false},
      // Identifiants inconnus : comptés pour l'adresse.
      {"x1", '0', "10.0.0.4", "", 401, false},
      {"x2", '0', "10.0.0.4", "", 401, false},
      {"x3", '0', "10.0.0.4", "", 401, false},
      {"x4", '0', "10.0.0.4", "", 401, false},
      {"x5", '0', "10.0.0.4", "", 401, true},
      {"gestion", '1', "10.0.0.4", hex('2'), 429, false},
      // Mauvais mot de passe : compté aussi.
      {"gestion", '1', "10.0.0.5", hex('0'), 401, false},
      {"gestion", '1', "10.0.0.5", hex('0'), 401, false},
      {"gestion", '1', "10.0.0.5", hex('0'), 401, false},
      {"gestion", '1', "10.0.0.5", hex('0'), 401, false},
      {"gestion", '1', "10.0.0.5", hex('0'), 401, true},
      {"gestion", '1', "10.0.0.6", hex('2'), 429, false},
      // Compte révoqué : 403, pas un essai de PIN, jamais compté.
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"ancien", '5', "10.0.0.7", "", 403, false},
      {"sansrole", '8', "10.0.0.7", "", 200, false},
  };
  // The row number is printed with a failure, since many rows are identical and could not be told
  // apart otherwise.
  int n = 0;
  for (const auto& c : cas) {
    const auto r = essayer(c.identifiant, c.pin, c.adresse, c.mdp);
    EXPECT_EQ(r.reponse.statut, c.statut) << n << " " << r.reponse.corps;
    // The log line is expected only on the failure that opens a wait. Attempts refused during the
    // wait stay silent, so repeated requests cannot fill the log.
    EXPECT_EQ(!r.journal.empty(), c.journal) << n << " " << r.journal;
    if (!r.journal.empty()) {
      // The line must name the address and must not contain the PIN digest that was sent.
      EXPECT_NE(r.journal.find(c.adresse), std::string::npos) << r.journal;
      EXPECT_EQ(r.journal.find(hex(c.pin)), std::string::npos) << r.journal;
    }
    ++n;
  }
  // Un succès remet l'adresse à zéro (et l'identifiant) : quatre échecs n'y ouvrent rien.
  contexte.t += kAttenteMaxMs;
  ASSERT_EQ(essayer("operateur1", '3', "10.0.0.2").reponse.statut, 200);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(essayer("operateur1", '0', "10.0.0.2").reponse.statut, 401);
  EXPECT_EQ(essayer("operateur1", '3', "10.0.0.2").reponse.statut, 200);
  // Une adresse forgée dans le journal ne peut pas y écrire une seconde ligne.
  for (int i = 0; i < 5; ++i) {
    // The line break is in the identifier, which is unknown here, so the failures count for the
    // address. The fifth attempt is the one that writes a log line, and the break must not come
    // through into it.
    const auto r = essayer("a\nFAUX", '0', "10.0.0.8");
    EXPECT_EQ(r.journal.find('\n'), std::string::npos);
  }
}

// ---- authentification ------------------------------------------------------------------------

TEST_F(ApiWifi, AuthentificationParEnteteAuthorization) {
  const std::string jeton = connecter("operateur1", '3');
  // The scheme is accepted as Bearer or bearer, but not in capitals. Extra spaces around the token
  // are ignored. Another scheme, or a bare token without one, is treated as no token at all.
  const struct {
    std::string valeur;
    int statut;
  } cas[] = {
      {"Bearer " + jeton, 200},
      {"bearer " + jeton, 200},
      {"Bearer    " + jeton + "  ", 200},
      {"BEARER " + jeton, 401},
      {"Basic " + jeton, 401},
      {jeton, 401},
  };
  for (const auto& c : cas) {
    // The request is built by hand because the usual helper writes the header itself, and the
    // exact spelling of that header is what is being tested.
    const auto brut = essai::echanger(port_, essai::requete("GET", "/api/wifi/snapshot", "", {{"Authorization", c.valeur}}));
    const auto r = essai::analyserReponse(brut);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statut, c.statut) << c.valeur;
    if (c.statut == 401) {
      EXPECT_EQ(lireJson(r->corps)->at("erreur"), "Jeton de session manquant.") << c.valeur;
    }
  }
}

TEST_F(ApiWifi, AuthentificationRefus) {
  const std::string jeton = connecter("operateur1", '3');
  attendreRefus(api("GET", "/api/wifi/snapshot"), 401, "Jeton de session manquant.");
  // A well-formed but unknown token and a real token missing its last character get the same
  // refusal: the comparison covers the full token, and a prefix is worth nothing.
  attendreRefus(api("GET", "/api/wifi/snapshot", "", hex('0')), 401, "Session inconnue ou expirée.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jeton.substr(0, 63)), 401, "Session inconnue ou expirée.");

  // 300000 ms pile de silence : encore valable ; l'activité repart de là.
  horloge_.avancer(300000);
  // The limit of 300,000 ms is inclusive. This accepted request moves the activity time forward,
  // so the next wait is measured from here and not from the login.
  EXPECT_EQ(api("GET", "/api/wifi/snapshot", "", jeton).statut, 200);
  // 300001 ms : expirée, puis révoquée pour toujours.
  horloge_.avancer(300001);
  // The first refusal gives the precise reason and marks the session as revoked. That is why the
  // identical second request gets the revoked message.
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jeton), 401, "Session expirée après 5 minutes d'inactivité.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jeton), 401, "Session révoquée par le Propriétaire.");
  // The mutation body is incomplete, yet the answer is the session refusal: authentication comes
  // before any check of the body.
  attendreRefus(muter(jeton, {{"type", "upsert"}}), 401, "Session révoquée par le Propriétaire.");
}

TEST_F(ApiWifi, AuthentificationDureeMaximale) {
  const std::string jeton = connecter("operateur1", '3');
  // Session active toutes les 4 minutes : valable jusqu'à l'échéance incluse, pas au-delà.
  etat([](EtatServeurWifi& e) {
    // Brings the expiry down to 200 s, below the idle limit of 300 s. The refusal that follows can
    // then come from the maximum duration alone.
    e.sessions[0]["expire_le_ms"] = kT0 + 200000;
    return Json();
  });
  horloge_.regler(kT0 + 200000);
  // The expiry instant itself is still valid. This request also refreshes the activity time, so
  // one millisecond later inactivity cannot be the cause.
  EXPECT_EQ(api("GET", "/api/wifi/snapshot", "", jeton).statut, 200);
  horloge_.regler(kT0 + 200001);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jeton), 401, "Session expirée (durée maximale de 24 heures atteinte).");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jeton), 401, "Session révoquée par le Propriétaire.");
}

TEST_F(ApiWifi, AuthentificationCompte) {
  const std::string a = connecter("operateur1", '3');
  const std::string b = connecter("lecteur1", '4');
  // Compte disparu de la liste (sans snapshot) : refus sans marque.
  etat([](EtatServeurWifi& e) {
    // Index 2 is operateur1 and index 3 is lecteur1. The first loses its account because the id no
    // longer matches; the second keeps it but becomes inactive.
    e.comptes[2]["id"] = "c-autre";
    e.comptes[3]["actif"] = false;
    return Json();
  });
  // The same message twice shows that a missing account does not mark the session. An inactive
  // account does mark it, so its second refusal below changes to the revoked message.
  attendreRefus(api("GET", "/api/wifi/snapshot", "", a), 401, "Compte collaborateur introuvable.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", a), 401, "Compte collaborateur introuvable.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", b), 401, "Ce compte a été révoqué par le Propriétaire.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", b), 401, "Session révoquée par le Propriétaire.");
  // Un compte rendu inactif par un snapshot révoque ses sessions aussitôt.
  const std::string c = connecter("gestion", '1', hex('2'));
  Json s = snapshotEssai();
  s["comptes"][1]["actif"] = false;
  // Compare with the direct edit above: here the very first request already gets the revoked
  // message, because applying the snapshot marks the sessions instead of leaving it to the next
  // authentication.
  ASSERT_TRUE(runtime_->majSnapshot(ecrireJson(s)));
  attendreRefus(api("GET", "/api/wifi/snapshot", "", c), 401, "Session révoquée par le Propriétaire.");
}

// ---- snapshot --------------------------------------------------------------------------------

TEST_F(ApiWifi, Snapshot) {
  const std::string jeton = connecter("operateur1", '3');
  const auto r = api("GET", "/api/wifi/snapshot", "", jeton);
  ASSERT_EQ(r.statut, 200);
  Json vue = compte("c-oper", "operateur1", "operateur", '3');
  for (const char* m : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) vue.erase(m);
  const Json s = snapshotEssai();
  // The entire answer is compared, including the table whose value is the number 42, so the mirror
  // goes out as it was stored.
  EXPECT_EQ(r.json, (Json{{"ok", true}, {"revision", 1}, {"structure", s["structure"]}, {"compte", vue},
                          {"tables", s["tables"]}, {"tombstones", s["tombstones"]}}));
  // Aucune empreinte ne sort.
  EXPECT_EQ(r.corps.find(hex('3')), std::string::npos);
  EXPECT_EQ(r.corps.find(hex('a')), std::string::npos);
}

// ---- mutate ----------------------------------------------------------------------------------

Json upsert(const std::string& op, const std::string& id, Json extra = Json::object()) {
  // Builds a valid upsert on the table "commandes" that a test can alter. Keys in extra replace
  // the defaults, including the whole record. The creation date given at the top level is a decoy:
  // the tests expect the stored date to come from the existing record or from the server clock.
  Json m{{"op_uuid", op}, {"type", "upsert"}, {"table", "commandes"}, {"record", {{"id", id}, {"client", "B"}}},
         {"cree_le", "ignoré"}};
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}

TEST_F(ApiWifi, MutationRefus) {
  const std::string lecteur = connecter("lecteur1", '4');
  const std::string operateur = connecter("operateur1", '3');
  const std::string gestion = connecter("gestion", '1', hex('2'));
  const std::string sansrole = connecter("sansrole", '8');
  const std::string chef = connecter("chef", '9');
  const std::string kLecture = "Rôle Lecteur : accès strictement en lecture seule.";
  // Role refusals come first, then missing parameters, type, id and record. The account without a
  // role is refused as a reader even though its session was recorded with the role operateur, so
  // rights are taken from the account and not from the session.
  const struct {
    const std::string* jeton;
    Json corps;
    int statut;
    std::string erreur;
  } cas[] = {
      {&lecteur, upsert("op-l", "r1"), 403, kLecture},
      {&sansrole, upsert("op-s", "r1"), 403, kLecture},   // rôle absent : lecteur
      {&chef, upsert("op-c", "r1"), 403, kLecture},       // rôle inconnu : aucun droit
      {&operateur, {{"op_uuid", "op-d"}, {"type", "delete"}, {"table", "commandes"}, {"id", "r1"}}, 403,
       "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
      {&gestion, {{"op_uuid", "op-1"}, {"type", "upsert"}, {"record", {{"id", "r1"}}}}, 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {&gestion, {{"type", "upsert"}, {"table", "commandes"}, {"record", {{"id", "r1"}}}}, 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {&gestion, {{"op_uuid", 5}, {"type", "upsert"}, {"table", "commandes"}}, 400,
       "Paramètres de mutation incomplets (table/op_uuid)."},
      {&gestion, {{"op_uuid", "op-2"}, {"type", "patch"}, {"table", "commandes"}}, 400, "Type de mutation inconnu."},
      {&gestion, {{"op_uuid", "op-3"}, {"table", "commandes"}}, 400, "Type de mutation inconnu."},
      {&gestion, {{"op_uuid", "op-4"}, {"type", "delete"}, {"table", "commandes"}}, 400,
       "Identifiant à supprimer manquant."},
      {&gestion, {{"op_uuid", "op-5"}, {"type", "upsert"}, {"table", "commandes"}}, 400, "Enregistrement manquant."},
      {&gestion, {{"op_uuid", "op-6"}, {"type", "upsert"}, {"table", "commandes"}, {"record", "r1"}}, 400,
       "Enregistrement manquant."},
      {&gestion, {{"op_uuid", "op-7"}, {"type", "upsert"}, {"table", "commandes"}, {"record", {{"client", "x"}}}}, 400,
       "Identifiant d'enregistrement manquant."},
      {&gestion, {{"op_uuid", "op-8"}, {"type", "upsert"}, {"table", "commandes"}, {"record", {{"id", 12}}}}, 400,
       "Identifiant d'enregistrement manquant."},
      {&gestion, {{"op_uuid", "op-9"}, {"type", "upsert"}, {"table", "commandes"}, {"record", {{"id", ""}}}}, 400,
       "Identifiant d'enregistrement manquant."},
  };
  for (const auto& c : cas) attendreRefus(muter(*c.jeton, c.corps), c.statut, c.erreur);
  // Text that is not JSON counts as an empty object, so with a valid session it ends in the
  // "incomplete parameters" refusal.
  attendreRefus(api("POST", "/api/wifi/mutate", "{pas du json", gestion), 400,
                "Paramètres de mutation incomplets (table/op_uuid).");
  // Aucun refus n'a rien changé.
  const auto tirage = runtime_->tirerMutations();
  // An empty queue and a revision still at 1 show that the refusals stop before any part of the
  // state is touched.
  EXPECT_EQ(tirage["mutations"], Json::array());
  EXPECT_EQ(tirage["revision"], 1);
}

TEST_F(ApiWifi, MutationUpsertVersions) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  const std::string maintenant = isoDepuisMs(kT0);
  // Fiche stockée en version 5.
  const auto conflit = muter(jeton, upsert("op-a", "r1", {{"base_version", 3}}));
  EXPECT_EQ(conflit.statut, 409);
  EXPECT_EQ(conflit.json, (Json{{"ok", false}, {"conflit", true},
                                {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                {"current", snapshotEssai()["tables"]["commandes"][0]}, {"revision", 1}}));

  // Each row starts from the version the previous one left. Forced over a conflict: 5 becomes 6.
  // No base: 7. Base 7 equals the stored version: 8. Base 20 is ahead of 8, so the result is 20 +
  // 1 = 21. A base of 21.0 counts as the integer 21 and gives 22. A text base is ignored, giving
  // 23.
  const struct {
    Json extra;
    int version;
  } cas[] = {
      {{{"base_version", 3}, {"force", true}}, 6},   // forcé : 5 + 1
      {Json::object(), 7},                            // sans base : le dernier gagne
      {{{"base_version", 7}}, 8},                     // base égale
      {{{"base_version", 20}}, 21},                   // base en avance : max + 1
      {{{"base_version", 21.0}}, 22},                 // flottant entier : accepté
      {{{"base_version", "30"}}, 23},                 // pas un nombre : absente
  };
  int i = 0;
  for (const auto& c : cas) {
    // A fresh operation id is needed on each turn; a repeated one would be answered as already
    // applied and the version would not move.
    const auto r = muter(jeton, upsert("op-v" + std::to_string(i++), "r1", c.extra));
    ASSERT_EQ(r.statut, 200) << c.extra << r.corps;
    EXPECT_EQ(r.json["record"]["version_enregistrement"], c.version) << c.extra;
    EXPECT_EQ(r.json["record"]["cree_le"], "2026-01-01T00:00:00.000Z");
    EXPECT_EQ(r.json["record"]["modifie_le"], maintenant);
    // The counter was incremented when the id was built, so after the first row i is 1 and the
    // expected revision 2. Six accepted writes bring it to 7.
    EXPECT_EQ(r.json["revision"], 1 + i);
  }
  // base_version hors de 0..2^53-1 ou non entière : refusée, jamais convertie ; une version qui
  // dépasserait 2^53-1 aussi. Rien ne change.
  const struct {
    Json base;
    std::string erreur;
  } refus[] = {
      {-3, "Version de base invalide : entier positif attendu."},
      {2.5, "Version de base invalide : entier positif attendu."},
      {9007199254740992ULL, "Version de base invalide : entier positif attendu."},
      {1e300, "Version de base invalide : entier positif attendu."},
      {-1e300, "Version de base invalide : entier positif attendu."},
      {9007199254740991ULL, std::string(kMessageVersionEpuisee)},
  };
  for (const auto& c : refus)
    attendreRefus(muter(jeton, upsert("op-r" + std::to_string(i++), "r1", {{"base_version", c.base}})), 400, c.erreur);
  // Still 7 after six refusals: a rejected version must not use up a revision.
  EXPECT_EQ(runtime_->etat()["revision"], 7);

  // Fiche nouvelle : version 1 quel que soit base_version, créée maintenant.
  const auto n = muter(jeton, upsert("op-n", "r-neuf", {{"base_version", 7}}));
  ASSERT_EQ(n.statut, 200);
  EXPECT_EQ(n.json["record"], (Json{{"id", "r-neuf"}, {"client", "B"}, {"version_enregistrement", 1},
                                   {"op_uuid", "op-n"}, {"cree_le", maintenant}, {"modifie_le", maintenant},
                                   {"est_formation", false}}));
  const Json fiches = etat([](EtatServeurWifi& e) { return e.tables["commandes"]; });
  ASSERT_EQ(fiches.size(), 2u);
  EXPECT_EQ(fiches[0]["version_enregistrement"], 23);  // remplacée sur place
  EXPECT_EQ(fiches[1]["id"], "r-neuf");                // ajoutée à la fin
}

TEST_F(ApiWifi, MutationVersionAbsenteOuCreationNonTextuelle) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  etat([](EtatServeurWifi& e) {
    // Both stored fields have the wrong type: the version is the text "5" and the creation date a
    // number.
    e.tables["commandes"].push_back({{"id", "r2"}, {"version_enregistrement", "5"}, {"cree_le", 3}});
    return Json();
  });
  // Version illisible : comptée 0 (règle commune avec le magasin) ; base 0 → version 1, puis
  // base 0 < 1 → conflit.
  const auto r = muter(jeton, upsert("op-x", "r2", {{"base_version", 0}}));
  // The unreadable version counts as 0 and the base is 0, so there is no conflict and the result
  // is 1. The numeric creation date is not kept; the current time replaces it. The same base of 0
  // is then behind 1, which makes the next write a conflict.
  EXPECT_EQ(r.json["record"]["version_enregistrement"], 1);
  EXPECT_EQ(r.json["record"]["cree_le"], isoDepuisMs(kT0));
  EXPECT_EQ(muter(jeton, upsert("op-y", "r2", {{"base_version", 0}})).statut, 409);
}

TEST_F(ApiWifi, MutationIdempotenteEtFile) {
  const std::string jeton = connecter("operateur1", '3');
  const auto premier = muter(jeton, upsert("op-1", "r1"));
  ASSERT_EQ(premier.statut, 200);
  EXPECT_EQ(premier.json["revision"], 2);
  // The second call reuses the operation id with different content. It is answered as a success
  // without applying the new content, which lets a phone safely resend a request whose answer was
  // lost.
  const auto second = muter(jeton, upsert("op-1", "r1", {{"record", {{"id", "r1"}, {"client", "C"}}}}));
  EXPECT_EQ(second.statut, 200);
  EXPECT_EQ(second.json, (Json{{"ok", true}, {"idempotent", true}, {"revision", 2}}));

  const auto tirage = runtime_->tirerMutations();
  // Two accepted calls but a single queue entry. That entry holds the record as stored, with the
  // fields the server added, and the name of the user who made the change.
  ASSERT_EQ(tirage["mutations"].size(), 1u);
  EXPECT_EQ(tirage["mutations"][0], (Json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "commandes"},
                                          {"record", premier.json["record"]}, {"utilisateur", "operateur1"}}));
  EXPECT_EQ(tirage["revision"], 2);
  // Un lecteur ne rejoue pas même une opération déjà appliquée.
  const std::string lecteur = connecter("lecteur1", '4');
  // The role check comes before the check for an operation already applied; in the reverse order a
  // reader would receive a success here.
  attendreRefus(muter(lecteur, upsert("op-1", "r1")), 403, "Rôle Lecteur : accès strictement en lecture seule.");
}

TEST_F(ApiWifi, MutationSuppression) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  const std::string maintenant = isoDepuisMs(kT0);
  // Fiche présente : retirée, tombstone écrit.
  auto r = muter(jeton, {{"op_uuid", "op-d1"}, {"type", "delete"}, {"table", "commandes"}, {"id", "r1"}});
  EXPECT_EQ(r.statut, 200);
  // A deletion answers with just the new revision and returns no record.
  EXPECT_EQ(r.json, (Json{{"ok", true}, {"revision", 2}}));
  // Fiche absente, table absente : tombstone et file quand même, table non créée.
  r = muter(jeton, {{"op_uuid", "op-d2"}, {"type", "delete"}, {"table", "inconnue"}, {"id", "zz"}});
  EXPECT_EQ(r.statut, 200);
  // Tombstone existant remplacé sur place (un seul par table et id, règle commune).
  r = muter(jeton, {{"op_uuid", "op-d3"}, {"type", "delete"}, {"table", "stocks"}, {"id", "s9"}});
  EXPECT_EQ(r.statut, 200);

  const Json e = etat([](EtatServeurWifi& s) {
    return Json{{"tables", s.tables}, {"tombstones", s.tombstones}};
  });
  EXPECT_EQ(e["tables"]["commandes"], Json::array());
  EXPECT_FALSE(e["tables"].contains("inconnue"));
  // The tombstone for s9 existed in the snapshot and keeps first place, with its placeholder date
  // and author replaced. The other two were appended in the order of the deletions.
  EXPECT_EQ(e["tombstones"],
            Json::array({{{"table", "stocks"}, {"id", "s9"}, {"deleted_at", maintenant}, {"deleted_by", "gestion"}},
                         {{"table", "commandes"}, {"id", "r1"}, {"deleted_at", maintenant}, {"deleted_by", "gestion"}},
                         {{"table", "inconnue"}, {"id", "zz"}, {"deleted_at", maintenant}, {"deleted_by", "gestion"}}}));
  const auto tirage = runtime_->tirerMutations();
  ASSERT_EQ(tirage["mutations"].size(), 3u);
  // A deletion that found nothing is still queued, since the host may hold that record even though
  // the mirror does not.
  EXPECT_EQ(tirage["mutations"][1], (Json{{"op_uuid", "op-d2"}, {"type", "delete"}, {"table", "inconnue"},
                                          {"id", "zz"}, {"utilisateur", "gestion"}}));

  // Réécrire la fiche retire son tombstone.
  ASSERT_EQ(muter(jeton, upsert("op-u", "r1")).statut, 200);
  const Json tombstones = etat([](EtatServeurWifi& s) { return s.tombstones; });
  EXPECT_EQ(tombstones.size(), 2u);
  for (const auto& t : tombstones) EXPECT_FALSE(t["table"] == "commandes" && t["id"] == "r1");
}

TEST_F(ApiWifi, MutationTableNonTableau) {
  // « bizarre » vaut 42 dans le snapshot : l'upsert y met un tableau neuf.
  const std::string jeton = connecter("gestion", '1', hex('2'));
  Json m = upsert("op-b", "b1");
  m["table"] = "bizarre";
  // The number is replaced by an array holding just the new record, so a badly shaped table does
  // not block writing.
  ASSERT_EQ(muter(jeton, m).statut, 200);
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.tables["bizarre"].size(); }), 1u);
  // Une suppression n'y touche pas quand ce n'est pas un tableau.
  etat([](EtatServeurWifi& e) {
    e.tables["bizarre"] = "texte";
    return Json();
  });
  ASSERT_EQ(muter(jeton, {{"op_uuid", "op-bd"}, {"type", "delete"}, {"table", "bizarre"}, {"id", "b1"}}).statut, 200);
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.tables["bizarre"]; }), "texte");
}

TEST_F(ApiWifi, OperationsAppliqueesBorneesAMille) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  // The ids run from op-0 to op-1004. Keeping the latest 1000 drops the first five, so the oldest
  // one left is op-5.
  for (int i = 0; i < 1005; ++i) ASSERT_EQ(muter(jeton, upsert("op-" + std::to_string(i), "r1")).statut, 200);
  const auto ids = runtime_->avecEtat([](EtatServeurWifi& e) { return e.opAppliques; });
  ASSERT_EQ(ids.size(), 1000u);
  EXPECT_EQ(ids.front(), "op-5");
  EXPECT_EQ(ids.back(), "op-1004");
  // La plus ancienne est oubliée : rejouée, elle s'applique de nouveau.
  EXPECT_FALSE(muter(jeton, upsert("op-0", "r1")).json.contains("idempotent"));
  EXPECT_TRUE(muter(jeton, upsert("op-6", "r1")).json.value("idempotent", false));
}

TEST_F(ApiWifi, MutationsConcurrentesChacuneUneFois) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  // Threads work in pairs: f / 2 gives 0, 0, 1, 1, 2, 2, and both threads of a pair send the same
  // 40 ids. That makes 240 requests for 3 x 40 = 120 distinct operations.
  constexpr int kFils = 6, kParFil = 40;
  std::vector<std::thread> fils;
  std::atomic<int> acceptees{0};
  for (int f = 0; f < kFils; ++f)
    fils.emplace_back([&, f] {
      for (int i = 0; i < kParFil; ++i) {
        // Chaque opération envoyée deux fois, par deux fils différents.
        const std::string op = "op-" + std::to_string((f / 2) * 1000 + i);
        // Three different operations write to each record, one from each pair. They carry no base
        // version, so they cannot be refused as conflicts and the expected totals stay exact.
        const auto r = muter(jeton, upsert(op, "c-" + std::to_string(i)));
        // Counts real applications, leaving out the answers that report a repeat. The counter is
        // atomic because all the threads update it.
        if (r.statut == 200 && !r.json.contains("idempotent")) ++acceptees;
      }
    });
  for (auto& t : fils) t.join();
  const auto tirage = runtime_->tirerMutations();
  std::set<std::string> vus;
  // The insertion fails when an id appears twice in the queue, so this detects an operation
  // applied by both threads of a pair.
  for (const auto& m : tirage["mutations"]) EXPECT_TRUE(vus.insert(m["op_uuid"].get<std::string>()).second);
  EXPECT_EQ(vus.size(), static_cast<std::size_t>(kFils / 2 * kParFil));
  EXPECT_EQ(acceptees.load(), kFils / 2 * kParFil);
  // The revision starts at 1 and gains one per distinct operation, so it ends at 121. A higher
  // value would mean that a repeat had been counted as a change.
  EXPECT_EQ(tirage["revision"], 1 + kFils / 2 * kParFil);
}

// ---- logout ----------------------------------------------------------------------------------

TEST_F(ApiWifi, Deconnexion) {
  const std::string a = connecter("operateur1", '3');
  const std::string b = connecter("operateur1", '3');
  const Json ok{{"ok", true}};
  // Logging out with no token or an unknown one still succeeds, so a phone whose session has
  // already gone can leave without handling an error.
  EXPECT_EQ(api("POST", "/api/wifi/logout").json, ok);                  // sans jeton
  EXPECT_EQ(api("POST", "/api/wifi/logout", "", hex('0')).json, ok);    // jeton inconnu
  const auto r = api("POST", "/api/wifi/logout", "", a);
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.json, ok);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", a), 401, "Session révoquée par le Propriétaire.");
  // Both sessions belong to the same account; logging out ends the one whose token was sent and
  // leaves the other working.
  EXPECT_EQ(api("GET", "/api/wifi/snapshot", "", b).statut, 200);
  // The runtime's status lists live sessions, so the logged-out one no longer appears.
  const auto vivantes = runtime_->etat()["sessions"];
  ASSERT_EQ(vivantes.size(), 1u);
  EXPECT_EQ(vivantes[0]["token"], b);
}

TEST_F(ApiWifi, DeconnexionSansEffetNEcritRien) {
  const auto fichier = donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json";
  const std::string a = connecter("operateur1", '3');
  ASSERT_TRUE(std::filesystem::exists(fichier));
  for (const std::string& jeton : {std::string(), hex('0')}) {
    // Deleting the file first turns its existence into a test of writing: if it comes back, the
    // logout wrote it. A logout that changes nothing must not cost a disk write.
    std::filesystem::remove(fichier);
    EXPECT_EQ(api("POST", "/api/wifi/logout", "", jeton).statut, 200);
    EXPECT_FALSE(std::filesystem::exists(fichier)) << jeton;
  }
  EXPECT_EQ(api("POST", "/api/wifi/logout", "", a).statut, 200);
  ASSERT_TRUE(std::filesystem::exists(fichier));
  // The effective logout recreates the file, and the session it ended is left out of the saved
  // list.
  EXPECT_EQ((*lireFichierEtatWifi(fichier))["sessions"], Json::array());  // session morte : pas sur le disque
  std::filesystem::remove(fichier);
  EXPECT_EQ(api("POST", "/api/wifi/logout", "", a).statut, 200);  // déjà révoquée
  EXPECT_FALSE(std::filesystem::exists(fichier));
}

// ---- sessions bornées ------------------------------------------------------------------------

TEST_F(ApiWifi, SessionsMortesRetireesALaConnexion) {
  const std::string sortie = connecter("operateur1", '3');
  const std::string inactive = connecter("gestion", '1', hex('2'));
  horloge_.avancer(200'000);
  const std::string vive = connecter("lecteur1", '4');
  // A logout marks the session without removing it, which is why three sessions are still counted
  // below even though one was logged out and another has gone past the idle limit.
  ASSERT_EQ(api("POST", "/api/wifi/logout", "", sortie).statut, 200);
  horloge_.avancer(200'000);  // « inactive » : 400 s sans activité ; « vive » : 200 s
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.sessions.size(); }), 3u);  // rien de purgé encore
  // La session refusée à l'instant reste, marquée : son message suivant est celui de la règle.
  attendreRefus(api("GET", "/api/wifi/snapshot", "", inactive), 401, "Session expirée après 5 minutes d'inactivité.");
  attendreRefus(api("GET", "/api/wifi/snapshot", "", inactive), 401, "Session révoquée par le Propriétaire.");
  // Le point d'échec a retiré l'autre session morte (déconnectée) ; la connexion suivante, toutes.
  // Retirée, une session révoquée le dit encore (empreinte de son jeton gardée).
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.sessions.size(); }), 2u);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", sortie), 401, "Session révoquée par le Propriétaire.");
  const std::string nouvelle = connecter("operateur1", '3');
  const Json sessions = etat([](EtatServeurWifi& e) { return e.sessions; });
  // The new login removed the refused session too, leaving the live one, idle for 200 s and so
  // below the limit, followed by the new one.
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0]["token"], vive);
  EXPECT_EQ(sessions[1]["token"], nouvelle);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", inactive), 401, "Session révoquée par le Propriétaire.");
  const auto fichier = lireFichierEtatWifi(donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json");
  ASSERT_TRUE(fichier);
  // The file written by that login must hold the same sessions as memory, in the same order.
  EXPECT_EQ((*fichier)["sessions"], sessions);
}

// Le téléphone révoqué pendant son absence : sa session est retirée (un autre refus, une
// connexion), puis le poste redémarre ; à son retour il lit encore la révocation, jamais
// « Session inconnue ou expirée. ». Le fichier d'état ne garde que l'empreinte du jeton.
TEST_F(ApiWifi, RevoqueePendantLAbsenceLeResteApresPurgeEtRedemarrage) {
  const std::string absent = connecter("operateur1", '3');
  // Revokes from the host side, with no request from the phone, which will learn of it when it
  // next calls.
  runtime_->revoquerSession(absent);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", hex('0')), 401, "Session inconnue ou expirée.");  // purge
  connecter("lecteur1", '4');  // purge aussi
  // Confirms that the session record has really gone from memory. Otherwise the revoked message
  // below could come from the marked session rather than from the kept digest.
  EXPECT_EQ(etat([&](EtatServeurWifi& e) {
              for (const auto& s : e.sessions)
                if (s.value("token", "") == absent) return true;
              return false;
            }),
            false);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", absent), 401, "Session révoquée par le Propriétaire.");

  const auto chemin = donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json";
  const auto fichier = lireFichierEtatWifi(chemin);
  ASSERT_TRUE(fichier);
  // Searches the whole file text, so the token may not appear under any key. The file holds its
  // digest instead, which is enough to recognise the token when it is presented again.
  EXPECT_EQ(fichier->dump().find(absent), std::string::npos);
  ASSERT_EQ((*fichier)["sessions_revoquees"].size(), 1u);
  EXPECT_EQ((*fichier)["sessions_revoquees"][0]["empreinte"], empreinteJeton(absent));

  // The first runtime is stopped and destroyed before another opens the same data folder. What the
  // new one knows about the revocation can then come from the file alone.
  runtime_->arreter();
  runtime_.reset();
  runtime_ = std::make_unique<WifiRuntime>(essai::optionsEssai(horloge_, donnees_, ressourcesEssai(), dist_.chemin() / "x"));
  auto rapport = runtime_->demarrer(0, ecrireJson(snapshotEssai()));
  ASSERT_TRUE(rapport) << rapport.message();
  // The new server listens on another free port, so the helpers must be pointed at it.
  port_ = (*rapport)["port"].get<std::uint16_t>();
  attendreRefus(api("GET", "/api/wifi/snapshot", "", absent), 401, "Session révoquée par le Propriétaire.");
  // Après les 24 heures de la session, elle se serait échue de toute façon : inconnue.
  horloge_.avancer(kDureeSessionMs + 1);
  attendreRefus(api("GET", "/api/wifi/snapshot", "", absent), 401, "Session inconnue ou expirée.");
}

TEST_F(ApiWifi, DixSessionsAuPlusParCompte) {
  std::vector<std::string> jetons;
  // Opens one session more than the limit for a single account. The extra one evicts the oldest
  // instead of being refused.
  for (std::size_t i = 0; i < kSessionsParCompteMax + 1; ++i) jetons.push_back(connecter("operateur1", '3'));
  const std::string autre = connecter("gestion", '1', hex('2'));
  // The limit applies to each account separately: a full set for operateur1 plus one session for
  // gestion gives the limit plus one.
  EXPECT_EQ(runtime_->etat()["sessions"].size(), kSessionsParCompteMax + 1);
  // La plus ancienne est partie ; les dix suivantes et celle de l'autre compte servent.
  attendreRefus(api("GET", "/api/wifi/snapshot", "", jetons.front()), 401, "Session inconnue ou expirée.");
  for (std::size_t i = 1; i < jetons.size(); ++i) EXPECT_EQ(api("GET", "/api/wifi/snapshot", "", jetons[i]).statut, 200);
  EXPECT_EQ(api("GET", "/api/wifi/snapshot", "", autre).statut, 200);
}

// ---- corps lus hors verrou, bornés ------------------------------------------------------------

TEST_F(ApiWifi, CorpsTropImbriqueRefuseEtServeurVivant) {
  const std::string operateur = connecter("operateur1", '3');
  // The text is valid JSON, but deep enough to exhaust the stack of a parser that recurses once
  // per level. The limit therefore has to act during parsing, not on the finished value.
  const std::string profond = std::string(200'000, '[') + std::string(200'000, ']');
  const std::string record_profond = R"({"op_uuid":"op-p","type":"upsert","table":"commandes","record":{"id":"p","x":)" +
                                     std::string(100'000, '[') + std::string(100'000, ']') + "}}";
  // This object is completely flat with 60,000 members, so its refusal shows that the number of
  // values is limited as well as the depth.
  std::string large = "{";
  for (int i = 0; i < 60'000; ++i) large += (i ? ",\"m" : "\"m") + std::to_string(i) + "\":" + std::to_string(i);
  large += "}";
  const struct {
    const char* cible;
    std::string corps;
  } cas[] = {
      {"/api/wifi/mutate", profond},
      {"/api/wifi/mutate", record_profond},
      {"/api/wifi/mutate", "[[[[" + std::string(64, '{')},  // ni JSON ni borné : objet vide (400 de la route)
      {"/api/wifi/login", profond},
      {"/api/wifi/login", large},
      {"/api/wifi/rejoindre", profond},
  };
  // The first three rows target the mutation route and need a session token; the loop below covers
  // the login and join routes, which need none.
  attendreRefus(api("POST", cas[0].cible, cas[0].corps, operateur), 400, std::string(kMessageCorpsTropLourd));
  attendreRefus(api("POST", cas[1].cible, cas[1].corps, operateur), 400, std::string(kMessageCorpsTropLourd));
  attendreRefus(api("POST", cas[2].cible, cas[2].corps, operateur), 400,
                "Paramètres de mutation incomplets (table/op_uuid).");
  for (std::size_t i = 3; i < std::size(cas); ++i)
    attendreRefus(api("POST", cas[i].cible, cas[i].corps), 400, std::string(kMessageCorpsTropLourd));
  // 64 niveaux passent l'analyse du corps (corps, fiche, 62 tableaux), mais une fiche si
  // profonde empoisonnerait chaque instantané : refusée par les bornes des fiches, rien n'a
  // changé. À la borne des fiches, elle passe ; le serveur répond.
  const std::string limite = std::string(62, '[') + std::string(62, ']');
  attendreRefus(muter(operateur, Json{{"op_uuid", "op-62"}, {"type", "upsert"}, {"table", "commandes"},
                                      {"record", {{"id", "p62"}, {"x", *lireJson(limite)}}}}),
                400, "Fiche refusée : valeurs imbriquées sur plus de 16 niveaux.");
  // The record itself is one level, so one array fewer than the limit lands exactly on it and is
  // accepted.
  const std::string admise = std::string(kProfondeurFicheMax - 1, '[') + std::string(kProfondeurFicheMax - 1, ']');
  const auto r = muter(operateur, Json{{"op_uuid", "op-ok"}, {"type", "upsert"}, {"table", "commandes"},
                                       {"record", {{"id", "ok"}, {"x", *lireJson(admise)}}}});
  EXPECT_EQ(r.statut, 200) << r.corps;
  EXPECT_EQ(api("GET", "/api/wifi/info").statut, 200);
  // One queued mutation, the accepted record, shows that the refused bodies left nothing behind.
  EXPECT_EQ(runtime_->tirerMutations()["mutations"].size(), 1u);
}

// Un champ de 3,9 Mo tient dans le corps admis (4 Mio) mais pas dans une fiche : refusé en
// français, le miroir et la file restent tels quels.
TEST_F(ApiWifi, UnChampTropLongEstRefuseSansRienEcrire) {
  const std::string operateur = connecter("operateur1", '3');
  // The tables and the revision are copied beforehand, so a partial write would show even if the
  // request were refused.
  const Json avant = etat([](EtatServeurWifi& e) { return e.tables; });
  const auto revision = etat([](EtatServeurWifi& e) { return Json(e.revision); });
  // The target is r1, which already exists. Comparing the tables afterwards proves that the stored
  // version was not touched before the size check.
  attendreRefus(muter(operateur, Json{{"op_uuid", "op-lourd"}, {"type", "upsert"}, {"table", "commandes"},
                                      {"record", {{"id", "r1"}, {"notes", std::string(3'900'000, 'x')}}}}),
                400, "Champ « notes » trop long : 3900000 caractères, au plus 20000.");
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.tables; }), avant);
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return Json(e.revision); }), revision);
  EXPECT_TRUE(runtime_->tirerMutations()["mutations"].empty());
}

// ---- règles d'écriture communes avec le magasin ----------------------------------------------

TEST_F(ApiWifi, MiroirSuitLaRegleCommune) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  // Fiche qui porte déjà l'op_uuid envoyé, la liste des op ids l'ayant oublié : rien de réécrit.
  etat([](EtatServeurWifi& e) {
    // Writes the operation id into the record alone, as after the list of applied ids has dropped
    // it. The record itself then identifies the repeat, and the revision stays at 1.
    e.tables["commandes"][0]["op_uuid"] = "op-ancien";
    return Json();
  });
  EXPECT_EQ(muter(jeton, upsert("op-ancien", "r1")).json, (Json{{"ok", true}, {"idempotent", true}, {"revision", 1}}));
  // Liste de tombstones pleine : la clé déjà présente garde sa place ; une nouvelle pousse la
  // plus ancienne dehors.
  etat([](EtatServeurWifi& e) {
    // Fills the list exactly to its limit with ids s0, s1 and so on, so that one more new key must
    // evict an entry.
    e.tombstones = Json::array();
    for (std::size_t i = 0; i < kTombstonesMax; ++i)
      e.tombstones.push_back(tombstone("stocks", "s" + std::to_string(i), "x", "y"));
    return Json();
  });
  ASSERT_EQ(muter(jeton, {{"op_uuid", "op-d1"}, {"type", "delete"}, {"table", "stocks"}, {"id", "s5"}}).statut, 200);
  ASSERT_EQ(muter(jeton, {{"op_uuid", "op-d2"}, {"type", "delete"}, {"table", "stocks"}, {"id", "neuf"}}).statut, 200);
  const Json t = etat([](EtatServeurWifi& e) { return e.tombstones; });
  ASSERT_EQ(t.size(), kTombstonesMax);
  // Deleting s5 rewrites its entry in place and evicts nothing. Deleting the new id drops s0, so
  // s1 moves to index 0 and s5 from index 5 to 4.
  EXPECT_EQ(t[0]["id"], "s1");
  EXPECT_EQ(t[4]["id"], "s5");
  EXPECT_EQ(t[4]["deleted_by"], "gestion");
  EXPECT_EQ(t.back()["id"], "neuf");
  // Une réécriture de la fiche retire son tombstone.
  ASSERT_EQ(muter(jeton, {{"op_uuid", "op-u"}, {"type", "upsert"}, {"table", "stocks"}, {"record", {{"id", "s5"}}}}).statut,
            200);
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.tombstones; }).size(), kTombstonesMax - 1);
}

// ---- fichier d'état écrit hors verrou, dans l'ordre ----------------------------------------

TEST_F(ApiWifi, FichierEtatSuitLaMemoireSousConcurrence) {
  constexpr int kFils = 6, kParFil = 8;
  std::vector<std::thread> fils;
  for (int f = 0; f < kFils; ++f)
    fils.emplace_back([&] {
      for (int i = 0; i < kParFil; ++i) {
        // Six threads log in eight times each, 48 logins, and every second one is followed by a
        // logout. This makes state writes overlap and also pushes the account over its session
        // limit.
        const auto r = poster("/api/wifi/login", {{"identifiant", "operateur1"}, {"pin_hash_hex", hex('3')}});
        if (i % 2 == 1) (void)api("POST", "/api/wifi/logout", "", r.json.value("token", ""));
      }
    });
  for (auto& t : fils) t.join();
  // Le dernier contenu écrit est le plus récent : le fichier montre exactement les sessions
  // vivantes en mémoire.
  const auto fichier = lireFichierEtatWifi(donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json");
  ASSERT_TRUE(fichier);
  // If an older snapshot of the state were written after a newer one, the file would show a
  // session already closed or miss a live one, and this comparison would fail.
  EXPECT_EQ((*fichier)["sessions"], runtime_->etat()["sessions"]);
  EXPECT_LE((*fichier)["sessions"].size(), kSessionsParCompteMax);
}

// ---- route de document (fournie par le programme) -------------------------------------------

TEST(ApiWifiDocument, AuthentifieeEtHorsVerrou) {
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  // The callback needs the runtime, but the runtime is built from options that already contain the
  // callback. The pointer is filled in after construction and before the server starts, so it is
  // set by the time a request can arrive.
  WifiRuntime* moi = nullptr;
  options.document = [&](const Json& c, const RequeteHttp& r) {
    // Le verrou est rendu : l'état reste accessible pendant le rendu.
    const auto revision = moi->avecEtat([](EtatServeurWifi& e) { return e.revision; });
    ReponseHttp rep;
    rep.typeContenu = "application/pdf";
    rep.corps = "%PDF " + c["identifiant"].get<std::string>() + " " + r.corps + " " + std::to_string(revision);
    return rep;
  };
  WifiRuntime runtime(std::move(options));
  moi = &runtime;
  auto rapport = runtime.demarrer(0, ecrireJson(snapshotEssai()));
  ASSERT_TRUE(rapport);
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  // Without a token the request is refused and the renderer is not reached, although the route
  // exists.
  const auto refus = appelerApi(port, "POST", "/api/wifi/document", "{}");
  EXPECT_EQ(refus.statut, 401);
  EXPECT_EQ(refus.json["erreur"], "Jeton de session manquant.");
  const auto login = appelerApi(port, "POST", "/api/wifi/login",
                                ecrireJson(Json{{"identifiant", "operateur1"}, {"pin_hash_hex", hex('3')}}));
  const auto r = appelerApi(port, "POST", "/api/wifi/document", "{\"a\":1}", login.json["token"]);
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.type, "application/pdf");
  // The text combines the authenticated account, the unchanged request body and the revision,
  // showing that all three were available to the renderer.
  EXPECT_EQ(r.corps, "%PDF operateur1 {\"a\":1} 1");
}

// ---- Rafraîchissement « depuis » une révision ------------------------------------------------

TEST_F(ApiWifi, SnapshotDepuisUneRevisionNeDonneQueCeQuiAChange) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  // The first full load gives the starting revision. The later numbers are relative to it: the
  // phone's change makes r0 + 1 and the host's delta r0 + 2.
  const std::uint64_t r0 = api("GET", "/api/wifi/snapshot", {}, jeton).json["revision"].get<std::uint64_t>();
  const auto depuis = [&](const std::string& valeur) {
    return api("GET", "/api/wifi/snapshot?depuis=" + valeur, {}, jeton);
  };
  const auto rien = depuis(std::to_string(r0));
  EXPECT_EQ(rien.json, (Json{{"ok", true}, {"revision", r0}, {"inchange", true}}));
  // The answer must stay tiny, because phones that poll an unchanged mirror receive it again and
  // again.
  EXPECT_LT(rien.corps.size(), 64u);

  // Un changement d'un collaborateur, puis un delta du poste.
  ASSERT_EQ(muter(jeton, {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "stocks"}, {"record", {{"id", "s1"}}}}).statut,
            200);
  // The delta adds one record, removes another and changes the structure in a single push, which
  // counts as one revision.
  ASSERT_TRUE(runtime_->majDelta(Json{{"fiches", {{"commandes", Json::array({{{"id", "r2"}, {"client", "B"}}})}}},
                                      {"retirees", {{"commandes", Json::array({"r1"})}}},
                                      {"structure", {{"nomOrganisme", "Autre"}}}}));
  const auto d = depuis(std::to_string(r0));
  EXPECT_EQ(d.json["revision"], r0 + 2);
  EXPECT_EQ(d.json["depuis"], r0);
  // A partial answer uses the keys fiches and supprimees instead of tables, so the phone knows to
  // merge it and not to replace its copy.
  EXPECT_FALSE(d.json.contains("tables"));
  EXPECT_EQ(d.json["fiches"]["stocks"][0]["id"], "s1");
  EXPECT_EQ(d.json["fiches"]["commandes"], Json::array({{{"id", "r2"}, {"client", "B"}}}));
  EXPECT_EQ(d.json["supprimees"], (Json{{"commandes", Json::array({"r1"})}}));
  EXPECT_EQ(d.json["structure"]["nomOrganisme"], "Autre");
  EXPECT_EQ(d.json["compte"]["identifiant"], "gestion");
  // Depuis la révision intermédiaire : seulement ce qui a suivi.
  const auto d2 = depuis(std::to_string(r0 + 1));
  EXPECT_FALSE(d2.json["fiches"].contains("stocks"));
  EXPECT_TRUE(d2.json["fiches"].contains("commandes"));

  // Révision à venir, illisible, ou d'avant le dernier instantané entier : tout.
  for (const std::string& q : {std::to_string(r0 + 50), std::string("abc"), std::string("-1"), std::to_string(r0 - 1)})
    EXPECT_TRUE(depuis(q).json.contains("tables")) << q;
  // A full snapshot replaces the mirror without recording what changed, so even the latest earlier
  // revision gets everything.
  ASSERT_TRUE(runtime_->majSnapshot(ecrireJson(snapshotEssai())));
  EXPECT_TRUE(depuis(std::to_string(r0 + 2)).json.contains("tables")) << "miroir remplacé en entier depuis";
}

TEST_F(ApiWifi, UnDeltaDuPosteNEffacePasUnChangementPasEncoreTire) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  // The collaborator's write moves r1 from version 5 to 6 and waits in the queue. The host, not
  // having pulled, still has version 5.
  ASSERT_EQ(muter(jeton, {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "commandes"}, {"base_version", 5},
                          {"record", {{"id", "r1"}, {"client", "Collab"}}}})
                .statut,
            200);
  ASSERT_TRUE(runtime_->majDelta(
      Json{{"fiches", {{"commandes", Json::array({{{"id", "r1"}, {"client", "Poste"}, {"version_enregistrement", 5}},
                                                  {{"id", "r3"}, {"client", "Nouveau"}}})}}}}));
  const Json miroir = etat([](EtatServeurWifi& e) { return e.tables["commandes"]; });
  ASSERT_EQ(miroir.size(), 2u);
  // The host's older r1 is skipped because a change to that record is pending, while r3 from the
  // same delta is applied. The protection covers single records, not the whole push.
  EXPECT_EQ(miroir[0]["client"], "Collab");
  EXPECT_EQ(miroir[0]["version_enregistrement"], 6);
  EXPECT_EQ(miroir[1]["client"], "Nouveau");
  // Une fois tiré, le poste a le dernier mot.
  (void)runtime_->tirerMutations();
  // After the pull, the host has had the chance to take in the change, so its delta replaces r1
  // even without a version number.
  ASSERT_TRUE(runtime_->majDelta(Json{{"fiches", {{"commandes", Json::array({{{"id", "r1"}, {"client", "Poste"}}})}}}}));
  EXPECT_EQ(etat([](EtatServeurWifi& e) { return e.tables["commandes"][0]["client"]; }), "Poste");
}

// Réponses JSON et ressources compressées sur demande ; ressources nommées d'après leur
// contenu gardées sans revalidation, page d'entrée revalidée par son étiquette.
TEST_F(ApiWifi, CompressionEtCacheDesRessources) {
  const std::string jeton = connecter("gestion", '1', hex('2'));
  using Entetes = std::vector<std::pair<std::string, std::string>>;
  // Sends hand-written headers and returns the raw response with its headers, which the usual
  // helper does not expose. The header list is taken by value so that the authorization can be
  // added to it.
  const auto brut = [&](const std::string& cible, Entetes entetes) {
    entetes.emplace_back("Authorization", "Bearer " + jeton);
    auto r = essai::analyserReponse(essai::echanger(port_, essai::requete("GET", cible, {}, entetes)));
    EXPECT_TRUE(r);
    return *r;
  };
  const auto snap = brut("/api/wifi/snapshot", Entetes{{"Accept-Encoding", "gzip, deflate"}});
  EXPECT_EQ(snap.statut, 200);
  // Looking up a header gives a null pointer when it is absent, so the fatal check must come
  // before the value is read.
  ASSERT_NE(snap.entete("Content-Encoding"), nullptr);
  EXPECT_EQ(*snap.entete("Content-Encoding"), "gzip");
  // These are the two bytes that open any gzip stream. They show that the body was really
  // compressed and not just labelled so. The explicit length keeps the comparison to exactly two
  // bytes.
  EXPECT_EQ(snap.corps.substr(0, 2), std::string("\x1f\x8b", 2));
  EXPECT_EQ(brut("/api/wifi/snapshot", Entetes{}).entete("Content-Encoding"), nullptr);

  const auto js = brut("/assets/app.js", Entetes{});
  ASSERT_NE(js.entete("Cache-Control"), nullptr);
  // One year without revalidation suits files whose name changes with their content. The page
  // keeps a fixed address, so it must be checked on each load, or phones would go on asking for
  // old files.
  EXPECT_EQ(*js.entete("Cache-Control"), "public, max-age=31536000, immutable");
  const auto page = brut("/", Entetes{});
  EXPECT_EQ(*page.entete("Cache-Control"), "no-cache");
  ASSERT_NE(page.entete("ETag"), nullptr);
  // Sending back the page's own tag gives 304 with no body; a different tag gives the full page
  // again.
  const auto revalidee = brut("/", Entetes{{"If-None-Match", *page.entete("ETag")}});
  EXPECT_EQ(revalidee.statut, 304);
  EXPECT_TRUE(revalidee.corps.empty());
  EXPECT_EQ(brut("/", Entetes{{"If-None-Match", "\"autre\""}}).statut, 200);
  // Les réponses d'API restent jamais gardées.
  EXPECT_EQ(*brut("/api/wifi/info", Entetes{}).entete("Cache-Control"), "no-store");
}

// ---- texte entier du miroir écrit hors du verrou ------------------------------------------

TEST_F(ApiWifi, PremierChargementEcritLeMiroirHorsDuVerrou) {
  // Le fil du premier chargement est retenu là où il écrit le texte entier : pendant ce temps,
  // les autres requêtes sont servies (sous l'ancien code, ce texte s'écrivait sous le verrou).
  std::mutex m;
  std::condition_variable cv;
  bool entre = false, relache = false;
  auto options = essai::optionsEssai(horloge_, donnees_, ressourcesEssai());
  // Holds the loading thread where the full text is about to be written and signals that it has
  // arrived. The release flag stays set, so later loads pass straight through. Waiting on a
  // condition ignores spurious wake-ups, and the time limit keeps a failed test from hanging for
  // ever.
  options.avantEcritureMiroir = [&] {
    std::unique_lock l(m);
    entre = true;
    cv.notify_all();
    cv.wait_for(l, std::chrono::seconds(120), [&] { return relache; });  // borne de sûreté
  };
  // Replaces the fixture's runtime, because this hook must be in the options when the runtime is
  // built. Port and token must then be obtained again from the new server.
  runtime_ = std::make_unique<WifiRuntime>(std::move(options));
  auto rapport = runtime_->demarrer(0, ecrireJson(snapshotEssai()));
  ASSERT_TRUE(rapport) << rapport.message();
  port_ = (*rapport)["port"].get<std::uint16_t>();
  const std::string jeton = connecter("gestion", '1', hex('2'));
  const auto revision = runtime_->etat()["revision"].get<std::uint64_t>();

  ReponseApi premier;
  // The full load runs in its own thread because it will be blocked. Its result is read after the
  // join, so it needs no lock.
  std::thread chargement([&] { premier = api("GET", "/api/wifi/snapshot", {}, jeton); });
  {
    std::unique_lock l(m);
    // Waits until the loader is really inside the hook; otherwise the next two requests might run
    // before it and prove nothing.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(60), [&] { return entre; }));
  }
  // One read and one write are sent while the loader is still held. Both need the state lock, so
  // they could not finish if writing the text kept it.
  const auto rien = api("GET", "/api/wifi/snapshot?depuis=" + std::to_string(revision), {}, jeton);
  const auto ecrit = muter(jeton, upsert("op-pendant", "r-pendant"));
  {
    std::lock_guard l(m);
    relache = true;
  }
  cv.notify_all();
  chargement.join();
  EXPECT_EQ(rien.statut, 200);
  EXPECT_TRUE(rien.json.value("inchange", false)) << rien.corps;
  EXPECT_EQ(ecrit.statut, 200) << ecrit.corps;

  // Ce que reçoit le téléphone : le miroir de l'instantané, au même format qu'avant.
  ASSERT_EQ(premier.statut, 200) << premier.corps;
  // The new record is missing from this answer: the loader sends the mirror as it was captured,
  // before the write made during the pause.
  EXPECT_EQ(premier.json["tables"], snapshotEssai()["tables"]);
  // Searches the raw body for the tables exactly as the serialiser writes them, followed by a
  // comma. Parsing alone would not notice a change in the text put together from pieces.
  EXPECT_NE(premier.corps.find("\"tables\":" + ecrireJson(snapshotEssai()["tables"]) + ","), std::string::npos);
  // Le miroir a bougé pendant l'écriture : ce texte n'est pas gardé, le suivant porte la fiche.
  const auto suivant = api("GET", "/api/wifi/snapshot", {}, jeton);
  ASSERT_EQ(suivant.statut, 200);
  // Two records, the original and the one added during the pause. Had the first text been kept for
  // reuse, this load would still show one.
  ASSERT_EQ(suivant.json["tables"]["commandes"].size(), 2u);
  EXPECT_EQ(suivant.json["tables"]["commandes"][1]["id"], "r-pendant");
  // Sans changement, le texte gardé sert tel quel.
  const auto encore = api("GET", "/api/wifi/snapshot", {}, jeton);
  EXPECT_EQ(encore.json["tables"], suivant.json["tables"]);
}

}  // namespace
}  // namespace korvan

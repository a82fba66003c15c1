// Runtime du serveur, mené par le pont comme le fait le programme : arguments, choix du port,
// rapport, arrêt et reprise, fichier d'état à travers un redémarrage. Le programme, lui,
// n'enregistre que les commandes gardées par la session (host/commandes/commandes_reseau_equipe.h) ;
// les commandes sans garde d'ici n'existent que dans cet essai.
#include "host/lan/runtime_wifi.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

#include "host/bridge/table_commandes.h"
#include "host/lan/essai_wifi.h"

namespace korvan {
namespace {

using essai::appelerApi;
using essai::DossierTemporaire;

// Starting instant, in milliseconds, for the fixed clock. Time moves in these tests only when one
// of them calls avancer or regler, so session expiry does not depend on the machine's clock or on
// how long a test takes.
constexpr std::int64_t kT0 = 1'780'000'000'000;

// The account's identifiant and 64-character hash are the pair that the login requests below send,
// so changing either one here breaks those logins. The empty commandes table is the one the
// mutation test writes to.
Json snapshotMinimal() {
  return Json{{"identifiant_paquet", "com.korvan.tavelor"},
              {"comptes", Json::array({{{"id", "c1"}, {"identifiant", "op"}, {"role", "gestionnaire"},
                                        {"pin_hash_hex", std::string(64, '1')}, {"actif", true}}})},
              {"tables", {{"commandes", Json::array()}}}};
}

// Serialises the document and wraps the text in a JSON string, so the bridge result is a string
// and not an object. lireTexte does the reverse.
Json enTexte(const Json& valeur) { return Json(ecrireJson(valeur)); }

// Les six opérations du runtime derrière la table du pont, sans garde ni cycle : les résultats
// JSON rendus en texte, comme par les commandes du programme.
void enregistrerCommandesServeur(TableCommandes& table, WifiRuntime& runtime) {
  // The handlers copy this pointer and own nothing, so the runtime must outlive every call made
  // through the table.
  WifiRuntime* r = &runtime;
  table.enregistrer({"demarrer_serveur_wifi",
                     {{"port", TypeArgument::EntierU16}, {"snapshotJson", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       // No check is needed here: the table has already refused a missing port, a
                       // text, or a number outside 0 to 65535, according to the declared
                       // EntierU16.
                       const auto port = args.at("port").get<std::uint16_t>();
                       // get_ref gives a reference to the string held in args, without a copy. It
                       // requires the value to be a string, which the declared Texte type ensures.
                       auto rapport = r->demarrer(port, args.at("snapshotJson").get_ref<const std::string&>());
                       if (!rapport) return rapport.err();
                       return enTexte(*rapport);
                     }});
  table.enregistrer({"arreter_serveur_wifi", {}, [r](const Json&) -> Resultat<Json> {
                       r->arreter();
                       // Answers a plain JSON null, not a serialised text, so callers test is_null
                       // instead of going through lireTexte.
                       return Json(nullptr);
                     }});
  table.enregistrer({"etat_serveur_wifi", {}, [r](const Json&) -> Resultat<Json> { return enTexte(r->etat()); }});
  table.enregistrer({"maj_snapshot_wifi",
                     {{"snapshotJson", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       auto resultat = r->majSnapshot(args.at("snapshotJson").get_ref<const std::string&>());
                       if (!resultat) return resultat.err();
                       return enTexte(*resultat);
                     }});
  table.enregistrer(
      {"tirer_mutations_wifi", {}, [r](const Json&) -> Resultat<Json> { return enTexte(r->tirerMutations()); }});
  table.enregistrer({"revoquer_session_wifi",
                     {{"token", TypeArgument::Texte}},
                     [r](const Json& args) -> Resultat<Json> {
                       // Nothing tells the caller whether the token existed: a known token and an
                       // unknown one both answer null.
                       r->revoquerSession(args.at("token").get_ref<const std::string&>());
                       return Json(nullptr);
                     }});
}

// Uses EXPECT because a helper that returns a value cannot use ASSERT. After a failed call, or a
// result that is not text, it returns JSON null; text that cannot be parsed also becomes null, and
// it is then the caller's comparison that fails.
Json lireTexte(const Resultat<Json>& r) {
  EXPECT_TRUE(r) << (r ? "" : r.message());
  if (!r || !r->is_string()) return nullptr;
  return lireJson(r->get<std::string>()).value_or(Json());
}

// Member order matters. The runtime's options use the clock, the folder and the counter, so these
// are declared before it and destroyed after it. table_ comes last and is destroyed first, so its
// handlers never outlive the runtime they point to.
class CommandesWifi : public ::testing::Test {
 protected:
  void SetUp() override {
    auto options = essai::optionsEssai(horloge_, donnees_);
    options.interfaces = [] {
      return std::vector<InterfaceReseau>{{"lo", 0x7F000001, true, true}, {"eth0", 0x0A010203, true, false}};
    };
    // The original binder is copied before being replaced, because the wrapper still has to call
    // it after options has been moved into the runtime.
    const auto lier = options.lier;
    options.lier = [this, lier](std::string_view ip, std::uint16_t port) {
      // Counted before the call, so a refused bind counts as well as a successful one.
      ++liaisons_;
      return lier(ip, port);
    };
    runtime_ = std::make_unique<WifiRuntime>(std::move(options));
    enregistrerCommandesServeur(table_, *runtime_);
  }
  Resultat<Json> appeler(std::string_view nom, const Json& args = Json::object()) { return table_.appeler(nom, args); }

  HorlogeFixe horloge_{kT0};
  DossierTemporaire donnees_;
  std::atomic<int> liaisons_{0};
  std::unique_ptr<WifiRuntime> runtime_;
  TableCommandes table_;
};

// Each case must be stopped by the table before its handler runs. 70000 is above 65535, -1 is
// negative, and "47820" is a text that must not be converted to a number. The bind counter still
// at 0 shows that no start was attempted.
TEST_F(CommandesWifi, ArgumentsVerifiesAvantToutSocket) {
  const struct {
    const char* nom;
    Json args;
    const char* message;
  } cas[] = {
      {"demarrer_serveur_wifi", {{"snapshotJson", "{}"}}, "Argument manquant : port"},
      {"demarrer_serveur_wifi", {{"port", 47820}}, "Argument manquant : snapshotJson"},
      {"demarrer_serveur_wifi", {{"port", "47820"}, {"snapshotJson", "{}"}}, "Argument invalide : port"},
      {"demarrer_serveur_wifi", {{"port", 70000}, {"snapshotJson", "{}"}}, "Argument invalide : port"},
      {"demarrer_serveur_wifi", {{"port", -1}, {"snapshotJson", "{}"}}, "Argument invalide : port"},
      {"demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", Json::object()}}, "Argument invalide : snapshotJson"},
      {"maj_snapshot_wifi", Json::object(), "Argument manquant : snapshotJson"},
      {"revoquer_session_wifi", {{"token", 12}}, "Argument invalide : token"},
  };
  for (const auto& c : cas) {
    const auto r = appeler(c.nom, c.args);
    ASSERT_FALSE(r) << c.nom << c.args;
    EXPECT_EQ(r.message(), c.message);
  }
  EXPECT_EQ(liaisons_.load(), 0);
  EXPECT_FALSE(runtime_->actif());
  const std::set<std::string> noms{"demarrer_serveur_wifi", "arreter_serveur_wifi", "etat_serveur_wifi",
                                   "maj_snapshot_wifi", "tirer_mutations_wifi", "revoquer_session_wifi"};
  // The three commands without arguments have no failing case above, so their registration is
  // checked by name.
  for (const auto& n : noms) EXPECT_TRUE(table_.contient(n)) << n;
}

TEST_F(CommandesWifi, DemarrerRapporterArreter) {
  // Before any start the report is already complete: default port, loopback address, empty
  // url_base and revision 0.
  EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi")),
            (Json{{"actif", false}, {"ip", "127.0.0.1"}, {"port", 47820}, {"url_base", ""},
                  {"sessions", Json::array()}, {"revision", 0}}));
  const Json rapport = lireTexte(appeler("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", ecrireJson(snapshotMinimal())}}));
  // The port actually bound is only known from the report, so the expected document is built
  // around it. Applying the first snapshot takes the revision from 0 to 1.
  const auto port = rapport["port"].get<std::uint16_t>();
  EXPECT_EQ(rapport, (Json{{"actif", true}, {"ip", "10.1.2.3"}, {"port", port},
                           {"url_base", "http://10.1.2.3:" + std::to_string(port)}, {"sessions", Json::array()},
                           {"revision", 1}}));
  EXPECT_EQ(appelerApi(port, "GET", "/api/wifi/info").statut, 200);

  // Second démarrage en marche : même port, snapshot appliqué, rien de rouvert.
  const int liaisons = liaisons_.load();
  const Json encore = lireTexte(appeler("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "{}"}}));
  EXPECT_EQ(encore["port"], port);
  // Even an empty object counts as an applied snapshot, so the revision goes from 1 to 2.
  EXPECT_EQ(encore["revision"], 2);
  EXPECT_EQ(encore["actif"], true);
  EXPECT_EQ(liaisons_.load(), liaisons);

  const auto arret = appeler("arreter_serveur_wifi");
  ASSERT_TRUE(arret);
  EXPECT_TRUE(arret->is_null());
  const Json apres = lireTexte(appeler("etat_serveur_wifi"));
  EXPECT_EQ(apres["actif"], false);
  // Stopping clears the URL, yet the revision stays at 2.
  EXPECT_EQ(apres["url_base"], "");
  EXPECT_EQ(apres["revision"], 2);
  // L'écoute se ferme à la vérification suivante du fil d'acceptation (30 ms) ; 30 s au plus,
  // pour une machine chargée : la boucle s'arrête dès la fermeture.
  bool fermee = false;
  for (int i = 0; i < 3000 && !fermee; ++i) {
    // A new connection is tried on each pass, and the first one that fails shows that the listener
    // is closed. 3000 passes with 10 ms pauses make up the 30 s limit.
    essai::ConnexionEssai c(port);
    fermee = !c.connectee();
    if (!fermee) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fermee);

  // Redémarrage : l'état en mémoire est gardé.
  const Json relance = lireTexte(appeler("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "pas du json"}}));
  EXPECT_EQ(relance["actif"], true);
  EXPECT_EQ(relance["revision"], 2);  // snapshot illisible : ignoré au démarrage
}

TEST_F(CommandesWifi, MajSnapshotEtTirage) {
  // The text is cut off after "tables", so parsing fails.
  const auto invalide = appeler("maj_snapshot_wifi", {{"snapshotJson", "{\"tables\":"}});
  ASSERT_FALSE(invalide);
  // rfind with position 0 is a "starts with" test. The size check that follows requires some
  // detail from the reader after the fixed prefix.
  EXPECT_EQ(invalide.message().rfind("Snapshot JSON invalide : ", 0), 0u) << invalide.message();
  EXPECT_GT(invalide.message().size(), std::string("Snapshot JSON invalide : ").size());
  EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi"))["revision"], 0);
  // Trop imbriqué : refusé par le lecteur borné, message français, rien n'a changé.
  const auto profond = appeler(
      "maj_snapshot_wifi",
      {{"snapshotJson", R"({"tables":{"commandes":[{"id":"r","x":)" + std::string(100'000, '[') + std::string(100'000, ']') + "}]}}"}});
  // The text is well formed, with 100,000 opening brackets and as many closing ones, so depth
  // alone causes the refusal.
  ASSERT_FALSE(profond);
  EXPECT_EQ(profond.message().rfind("Snapshot JSON invalide : Texte JSON trop imbriqué", 0), 0u) << profond.message();
  EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi"))["revision"], 0);
  // Fonctionne serveur arrêté.
  EXPECT_EQ(lireTexte(appeler("maj_snapshot_wifi", {{"snapshotJson", ecrireJson(snapshotMinimal())}})),
            (Json{{"ok", true}, {"revision", 1}}));
  // With nothing queued, a pull returns an empty list and null for both updates, and it leaves the
  // revision at 1.
  EXPECT_EQ(lireTexte(appeler("tirer_mutations_wifi")),
            (Json{{"mutations", Json::array()}, {"comptes_maj", nullptr}, {"invitations_maj", nullptr},
                  {"sessions", Json::array()}, {"revision", 1}}));
}

TEST_F(CommandesWifi, RevocationEcritToujoursLeFichier) {
  const Json rapport = lireTexte(appeler("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", ecrireJson(snapshotMinimal())}}));
  const auto port = rapport["port"].get<std::uint16_t>();
  // The last folder name is the identifiant_paquet of the snapshot given at startup.
  const auto fichier = donnees_.chemin() / "KORVAN" / "com.korvan.tavelor" / "wifi_state.json";
  // The account is declared as "op" and the request sends "OP": a 200 here means that case does
  // not matter in the login name.
  const auto login = appelerApi(port, "POST", "/api/wifi/login",
                                ecrireJson(Json{{"identifiant", "OP"}, {"pin_hash_hex", std::string(64, '1')}}));
  ASSERT_EQ(login.statut, 200);
  const std::string jeton = login.json["token"];
  ASSERT_EQ(lireTexte(appeler("etat_serveur_wifi"))["sessions"][0]["token"], jeton);

  // The file is deleted before each call, so finding it afterwards proves that this very call
  // wrote it, even for an empty or unknown token. The real session must survive both calls.
  for (const char* inconnu : {"", "0000"}) {
    std::filesystem::remove(fichier);
    const auto r = appeler("revoquer_session_wifi", {{"token", inconnu}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->is_null());
    EXPECT_TRUE(std::filesystem::exists(fichier)) << inconnu;
    EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi"))["sessions"].size(), 1u);
  }
  ASSERT_TRUE(appeler("revoquer_session_wifi", {{"token", jeton}}));
  EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi"))["sessions"], Json::array());
  EXPECT_EQ((*lireFichierEtatWifi(fichier))["sessions"], Json::array());  // révoquée : retirée du disque
  // The old token gets a refusal that names the revocation, not just a generic one.
  const auto refus = appelerApi(port, "GET", "/api/wifi/snapshot", "", jeton);
  EXPECT_EQ(refus.json["erreur"], "Session révoquée par le Propriétaire.");
}

TEST(RuntimeWifi, RepriseApresRedemarrage) {
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  std::string garde, revoquee;
  {
    // This runtime is destroyed at the end of the block. What the next one knows can then come
    // only from the data folder, which both share along with the clock.
    WifiRuntime a(essai::optionsEssai(horloge, donnees));
    const auto rapport = a.demarrer(0, ecrireJson(snapshotMinimal()));
    ASSERT_TRUE(rapport);
    const auto port = (*rapport)["port"].get<std::uint16_t>();
    const std::string corps = ecrireJson(Json{{"identifiant", "op"}, {"pin_hash_hex", std::string(64, '1')}});
    // Two logins on the same account give two separate sessions: one is kept and the other
    // revoked, so the restart can show that they are treated differently.
    garde = appelerApi(port, "POST", "/api/wifi/login", corps).json["token"];
    revoquee = appelerApi(port, "POST", "/api/wifi/login", corps).json["token"];
    const auto m = appelerApi(port, "POST", "/api/wifi/mutate",
                              ecrireJson(Json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "commandes"},
                                              {"record", {{"id", "r1"}}}}),
                              garde);
    ASSERT_EQ(m.statut, 200);
    a.revoquerSession(revoquee);
    // The snapshot gives revision 1; the logins, the mutation and the revocation together add just
    // 1.
    EXPECT_EQ(a.etat()["revision"], 2);
  }
  // Nouveau processus : la file est perdue, les sessions vivantes, les op ids et la révision
  // reviennent du fichier.
  horloge.avancer(60000);
  WifiRuntime b(essai::optionsEssai(horloge, donnees));
  const auto rapport = b.demarrer(0, ecrireJson(snapshotMinimal()));
  ASSERT_TRUE(rapport);
  // Au-delà de tout ce que le processus précédent a pu annoncer : la révision réservée (1 au
  // premier démarrage + 1000), jamais une révision qu'un téléphone tiendrait déjà.
  EXPECT_EQ((*rapport)["revision"], 1 + kPasReservationRevision);
  // Only the kept session returns, because the revoked one was already removed before the restart.
  ASSERT_EQ((*rapport)["sessions"].size(), 1u);
  EXPECT_EQ((*rapport)["sessions"][0]["token"], garde);
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  // Same op_uuid as before the restart, sent with the token issued by the first runtime. It must
  // be recognised as already applied, which also shows that the old token still authenticates
  // without a new login.
  const auto rejeu = appelerApi(port, "POST", "/api/wifi/mutate",
                                ecrireJson(Json{{"op_uuid", "op-1"}, {"type", "upsert"}, {"table", "commandes"},
                                                {"record", {{"id", "r1"}}}}),
                                garde);
  EXPECT_EQ(rejeu.json, (Json{{"ok", true}, {"idempotent", true}, {"revision", 1 + kPasReservationRevision}}));
  // The first runtime's queue did not survive, so an empty list here proves that the replay queued
  // nothing.
  EXPECT_EQ(b.tirerMutations()["mutations"], Json::array());

  // Sessions échues entre-temps : non reprises.
  horloge.avancer(86400000);
  // 86400000 ms is 24 hours. With the minute added earlier, the logins are 86,460,000 ms old when
  // this runtime reads the file.
  WifiRuntime c(essai::optionsEssai(horloge, donnees));
  const auto r3 = c.demarrer(0, "{}");
  ASSERT_TRUE(r3);
  // Counts the sessions in the state itself and not in the report.
  EXPECT_EQ(c.avecEtat([](EtatServeurWifi& e) { return e.sessions.size(); }), 0u);
}

// L'adresse des téléphones survit au redémarrage : le port lié la dernière fois est essayé
// d'abord ; occupé, la suite habituelle reprend.
TEST(RuntimeWifi, UnRedemarrageReprendLePortDeLaDerniereEcoute) {
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  // Declared outside the block because the port must still be known once the first runtime is
  // gone.
  std::uint16_t lie = 0;
  {
    WifiRuntime a(essai::optionsEssai(horloge, donnees));
    const auto r = a.demarrer(0, "{}");
    ASSERT_TRUE(r);
    lie = (*r)["port"].get<std::uint16_t>();
  }
  std::vector<std::uint16_t> demandes;
  auto options = essai::optionsEssai(horloge, donnees);
  // Records every port asked for. Any port other than the remembered one is replaced by 0, so the
  // system picks a free one and the test does not depend on fixed ports.
  options.lier = [&](std::string_view ip, std::uint16_t p) {
    demandes.push_back(p);
    return lierEcoute(ip, p == lie ? lie : 0);
  };
  WifiRuntime b(std::move(options));
  const auto r = b.demarrer(0, "{}");
  ASSERT_TRUE(r) << r.message();
  // Exactly one request is expected: the remembered port comes first and, once it is bound,
  // nothing else is tried.
  EXPECT_EQ(demandes, (std::vector<std::uint16_t>{lie}));
  EXPECT_EQ((*r)["port"], lie);

  std::vector<std::uint16_t> essayes;
  // The last argument is the port of the previous listening. It is refused here, so the search
  // goes on with the default for a requested 0, giving 47900 then 47820.
  const auto repli = ouvrirEcouteWifi(
      "127.0.0.1", 0,
      [&](std::string_view, std::uint16_t p) -> Resultat<Descripteur> {
        essayes.push_back(p);
        if (p == 47900) return erreur(CodeErreur::Interne, "Address already in use");
        return lierEcoute("127.0.0.1", 0);
      },
      47900);
  EXPECT_TRUE(repli.ok());
  EXPECT_EQ(essayes, (std::vector<std::uint16_t>{47900, 47820}));
}

TEST(RuntimeWifi, SansDossierDeDonneesPasDeFichier) {
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  // An empty optional stands for a machine without a data folder. Starting and revoking must both
  // work without writing anything.
  options.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
  WifiRuntime runtime(std::move(options));
  ASSERT_TRUE(runtime.demarrer(0, "{}"));
  runtime.revoquerSession("x");
  EXPECT_TRUE(std::filesystem::is_empty(donnees.chemin()));
}

// ---- choix du port ---------------------------------------------------------------------------

TEST(ChoixDuPort, SequenceEssayee) {
  // occupes lists the ports the fake binder refuses, and a 0 in it means that even the system's
  // choice fails. From 65530 the search tries 65530 to 65534 and then 0: 65535 itself is never
  // asked for, which is why a start at 65535 goes straight to 0.
  const struct {
    const char* nom;
    std::uint16_t port;
    std::set<std::uint16_t> occupes;
    std::vector<std::uint16_t> essayes;
    bool reussi;
  } cas[] = {
      {"0 donne 47820", 0, {}, {47820}, true},
      {"47820 occupé", 0, {47820}, {47820, 47821}, true},
      {"dix occupés puis le système",
       0,
       {47820, 47821, 47822, 47823, 47824, 47825, 47826, 47827, 47828, 47829},
       {47820, 47821, 47822, 47823, 47824, 47825, 47826, 47827, 47828, 47829, 0},
       true},
      {"65530 : cinq essais puis le système", 65530, {65530, 65531, 65532, 65533, 65534},
       {65530, 65531, 65532, 65533, 65534, 0}, true},
      {"65535 : directement le système", 65535, {}, {0}, true},
      {"tout occupé", 8000, {8000, 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008, 8009, 0},
       {8000, 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008, 8009, 0}, false},
  };
  for (const auto& c : cas) {
    std::vector<std::uint16_t> essayes;
    // The requested port is only compared with the table. A success still has to return a real
    // descriptor, so the binder opens a port chosen by the system on loopback.
    const auto r = ouvrirEcouteWifi("0.0.0.0", c.port, [&](std::string_view, std::uint16_t p) -> Resultat<Descripteur> {
      essayes.push_back(p);
      if (c.occupes.count(p)) return erreur(CodeErreur::Interne, "Address already in use");
      return lierEcoute("127.0.0.1", 0);
    });
    EXPECT_EQ(essayes, c.essayes) << c.nom;
    EXPECT_EQ(r.ok(), c.reussi) << c.nom;
    // When everything fails, the binder's own message comes back unchanged; demarrer is what adds
    // a prefix to it.
    if (!c.reussi) {
      EXPECT_EQ(r.message(), "Address already in use");
    }
  }
}

TEST(ChoixDuPort, ToutOccupeDonneLErreurComplete) {
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  // Refuses every port, including 0, so that the start has no way out.
  options.lier = [](std::string_view, std::uint16_t) -> Resultat<Descripteur> {
    return erreur(CodeErreur::Interne, "Address already in use");
  };
  WifiRuntime runtime(std::move(options));
  const auto r = runtime.demarrer(0, ecrireJson(snapshotMinimal()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "Impossible d'ouvrir le port Wi-Fi local : Address already in use");
  EXPECT_FALSE(runtime.actif());
  EXPECT_EQ(runtime.etat()["revision"], 1);  // le snapshot, lui, est appliqué
}

// Dix ports consécutifs réellement occupés sur 127.0.0.1. Cherchés sous la plage des ports
// éphémères (32768 et au-delà sous Linux) : sur une machine qui mène beaucoup de connexions à la
// fois, cette plage-là n'a presque jamais dix ports libres de suite.
std::vector<Descripteur> occuperDixPorts(std::uint16_t& premier) {
  std::mt19937 hasard{std::random_device{}()};
  // The highest block is 32000 to 32009, still below 32768. Random starting points make it
  // unlikely that two runs in parallel want the same block.
  std::uniform_int_distribution<int> depart(20000, 32000);
  for (int essai = 0; essai < 200; ++essai) {
    const auto p = static_cast<std::uint16_t>(depart(hasard));
    auto base = lierEcoute("127.0.0.1", p);
    if (!base) continue;
    std::vector<Descripteur> tenus;
    tenus.push_back(std::move(base).valeur());
    for (std::uint16_t i = 1; i < 10; ++i) {
      auto d = lierEcoute("127.0.0.1", static_cast<std::uint16_t>(p + i));
      // One busy port spoils the block: the descriptors already taken are dropped with tenus and
      // another starting point is drawn.
      if (!d) break;
      tenus.push_back(std::move(d).valeur());
    }
    // premier is written only for a full block. The caller must keep the returned vector, since it
    // is what holds the ports.
    if (tenus.size() == 10) {
      premier = p;
      return tenus;
    }
  }
  // After 200 draws without success the result is empty, which the caller detects by its size.
  return {};
}

TEST(ChoixDuPort, PortsReellementOccupes) {
  std::uint16_t premier = 0;
  // Must stay in scope until the end of the test, otherwise the ports would be free again when the
  // server starts.
  const auto tenus = occuperDixPorts(premier);
  ASSERT_EQ(tenus.size(), 10u);
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  options.lier = lierEcoute;
  WifiRuntime runtime(std::move(options));
  const auto r = runtime.demarrer(premier, "{}");
  ASSERT_TRUE(r) << r.message();
  const auto port = (*r)["port"].get<std::uint16_t>();
  // If premier is 25000, ports 25000 to 25009 are held, so the server must end up below 25000 or
  // from 25010 upward.
  EXPECT_TRUE(port < premier || port >= premier + 10) << port;
  EXPECT_EQ((*r)["url_base"], "http://127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(appelerApi(port, "GET", "/api/wifi/info").statut, 200);
}

TEST(ChoixDuPort, ZeroDonne47820QuandIlEstLibre) {
  {
    // The probe lives in its own block so that its listener is closed before the runtime asks for
    // the same port.
    auto sonde = lierEcoute("127.0.0.1", kPortWifiDefaut);
    if (!sonde) GTEST_SKIP() << "47820 occupé sur cette machine";
  }
  HorlogeFixe horloge{kT0};
  DossierTemporaire donnees;
  auto options = essai::optionsEssai(horloge, donnees);
  options.lier = lierEcoute;
  WifiRuntime runtime(std::move(options));
  const auto r = runtime.demarrer(0, "{}");
  ASSERT_TRUE(r);
  // Un autre processus (une seconde suite en parallèle) a pu prendre 47820 entre la sonde et le
  // démarrage : il le tient encore. Libre maintenant, l'écoute aurait dû l'avoir.
  if ((*r)["port"] != kPortWifiDefaut && !lierEcoute("127.0.0.1", kPortWifiDefaut)) {
    GTEST_SKIP() << "47820 pris par un autre processus pendant l'essai";
  }
  EXPECT_EQ((*r)["port"], kPortWifiDefaut);
}

// 1,772,352,309 s is 29,109 s past midnight, or 08:05:09, and the remaining 42 ms must be padded
// to three digits.
TEST(RuntimeWifi, Horodatage) {
  HorlogeFixe horloge{1'772'352'309'042};
  DossierTemporaire donnees;
  WifiRuntime runtime(essai::optionsEssai(horloge, donnees));
  EXPECT_EQ(runtime.maintenantMs(), 1'772'352'309'042u);
  EXPECT_EQ(runtime.maintenantIso(), "2026-03-01T08:05:09.042Z");
  // A clock set before 1970 is brought back to 0 instead of wrapping to a huge unsigned value.
  horloge.regler(-5);
  EXPECT_EQ(runtime.maintenantMs(), 0u);
  EXPECT_EQ(runtime.maintenantIso(), "1970-01-01T00:00:00.000Z");
}

}  // namespace
}  // namespace korvan

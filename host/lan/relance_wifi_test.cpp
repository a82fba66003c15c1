// Routes des relances sur un vrai serveur du réseau local (127.0.0.1), journal tenu par un vrai
// magasin : la session décide de l'auteur, le rôle du droit, la commande stockée du contenu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/store/base_donnees.h"
#include "core/store/frein_relances.h"
#include "host/lan/essai_wifi.h"
#include "host/lan/relance_wifi.h"

namespace korvan {
namespace {

// Drives the reminder routes end to end: a real runtime listens on a local port, while reminders
// are written to and read from a real store through the two callbacks of the journal. The fixture
// builds the store first, then the server that refers to it; each test creates orders directly in
// the store, logs in over HTTP, then compares replies with what the journal holds. Time comes from
// a fixed clock that moves only when a test advances it, so delays are exact. The last test starts
// a runtime without the journal and checks the routes are gone.
constexpr std::int64_t kT0 = 1'780'000'000'000;

// `pin` is the single character repeated 64 times as the stored hash. `connecter` sends the same
// repetition, so a login succeeds only with the character given here: '4' for operateur1, '6' for
// lecteur1.
Json compte(const std::string& id, const std::string& identifiant, const std::string& role, char pin) {
  return Json{{"id", id},          {"identifiant", identifiant},      {"nom_complet", identifiant}, {"role", role},
              {"actif", true},     {"sel_hex", std::string(32, '5')}, {"pin_hash_hex", std::string(64, pin)}};
}

Json snapshot() {
  return Json{{"app_nom", "KORVAN Tavelor"},
              {"app_version", "1.0.1"},
              {"structure", {{"nomOrganisme", "Atelier"}}},
              {"comptes", Json::array({compte("c-op", "operateur1", "operateur", '4'), compte("c-lect", "lecteur1", "lecteur", '6')})},
              {"invitations", Json::array()},
              {"tables", Json::object()},
              {"tombstones", Json::array()}};
}

// The callbacks keep a reference to `base`, not a copy, so the store must outlive the runtime that
// receives them. A store error is passed on unchanged, because the route derives the HTTP status
// from its code.
JournalRelancesWifi journalDe(BaseDonnees& base) {
  return {[&base](std::string_view id, std::string_view auteur) -> Resultat<std::string> {
            auto e = base.journaliserRelance(id, auteur);
            if (!e) return e.err();
            return e->horodatage;
          },
          [&base] { return base.dernieresRelances(); }};
}

class RoutesRelance : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = BaseDonnees::ouvrir(dossierBase.chemin(), horloge);
    ASSERT_TRUE(b.ok()) << b.message();
    base = std::move(b).valeur();
    auto options = essai::optionsEssai(horloge, donnees);
    options.relances = journalDe(*base);
    runtime = std::make_unique<WifiRuntime>(std::move(options));
    // An unreadable snapshot does not make `demarrer` fail. A mistake in `snapshot()` would
    // therefore show up later, as refused logins.
    auto rapport = runtime->demarrer(0, ecrireJson(snapshot()));
    ASSERT_TRUE(rapport.ok()) << rapport.message();
    // Port 0 leaves the choice to the runtime, so the port actually bound is read from its report.
    port = (*rapport)["port"].get<std::uint16_t>();
  }
  // The destructor stops the server and waits for its threads, so no request can still reach the
  // store when the fixture's members are destroyed.
  void TearDown() override { runtime.reset(); }

  std::string connecter(const std::string& identifiant, char pin) {
    const auto r = essai::appelerApi(port, "POST", "/api/wifi/login",
                                     ecrireJson(Json{{"identifiant", identifiant}, {"pin_hash_hex", std::string(64, pin)}}));
    // EXPECT rather than ASSERT: ASSERT needs a function returning void. After a refused login the
    // token is empty, and the test goes on to fail on its own requests.
    EXPECT_EQ(r.statut, 200) << r.corps;
    return r.json.value("token", std::string());
  }

  // Writes straight to the store, which is where the reminder callbacks look. The server's mirror,
  // started with empty tables, never needs to know the order.
  std::string commande(const Json& champs) {
    auto r = base->enregistrerFiche("commandes_menuiserie", champs, "proprietaire");
    EXPECT_TRUE(r.ok()) << r.message();
    return r.ok() ? r.valeur()["id"].get<std::string>() : std::string();
  }

  std::size_t relancesJournalisees() {
    std::size_t n = 0;
    const auto entrees = base->lireJournalRecent(1000);
    // The comparison adds 0 or 1, so other kinds of entries are ignored. Only the 1000 entries
    // requested are examined, ample for these tests.
    for (const auto& e : entrees.valeur()) n += e.action == "RELANCE_CLIENT";
    return n;
  }

  // Declaration order matters: members are destroyed from last to first, so the runtime goes
  // before the store its callbacks refer to, and the clock goes last.
  HorlogeFixe horloge{kT0};
  essai::DossierTemporaire donnees, dossierBase;
  std::unique_ptr<BaseDonnees> base;
  std::unique_ptr<WifiRuntime> runtime;
  std::uint16_t port = 0;
};

TEST_F(RoutesRelance, OperateurJournaliseAuNomDeSaSession) {
  const std::string id = commande(Json{{"numero_commande", "CMD-7"}, {"reste_a_payer", 45000}});
  const std::string jeton = connecter("operateur1", '4');
  // Un auteur glissé dans le corps ne compte pas : c'est celui de la session.
  const auto r = essai::appelerApi(port, "POST", "/api/wifi/relance",
                                   ecrireJson(Json{{"id", id}, {"utilisateur", "proprietaire"}}), jeton);
  ASSERT_EQ(r.statut, 200) << r.corps;
  EXPECT_EQ(r.json["ok"], true);
  EXPECT_EQ(r.json["id"], id);
  const auto entrees = base->lireJournalRecent(1).valeur();
  ASSERT_EQ(entrees.size(), 1u);
  EXPECT_EQ(entrees[0].action, "RELANCE_CLIENT");
  EXPECT_EQ(entrees[0].utilisateur, "operateur1");
  // The request carried neither number nor amount, so this text can only come from the stored
  // order.
  EXPECT_EQ(entrees[0].details, "numero_commande=CMD-7;reste=45000");
  EXPECT_EQ(r.json["horodatage"], entrees[0].horodatage);

  // Tout compte connecté lit les dernières relances, lecteur compris.
  const auto lues = essai::appelerApi(port, "GET", "/api/wifi/relances", {}, connecter("lecteur1", '6'));
  ASSERT_EQ(lues.statut, 200) << lues.corps;
  // The nested braces build an object with one key, the order id, whose value is the timestamp
  // just journaled.
  EXPECT_EQ(lues.json, (Json{{"ok", true}, {"relances", {{id, entrees[0].horodatage}}}}));
  EXPECT_TRUE(base->verifierJournal().valeur().intact);
}

TEST_F(RoutesRelance, RefusSansRienJournaliser) {
  const std::string due = commande(Json{{"numero_commande", "CMD-8"}, {"reste_a_payer", 1000}});
  const std::string soldee = commande(Json{{"numero_commande", "CMD-9"}, {"reste_a_payer", 0}});
  const std::string operateur = connecter("operateur1", '4');
  const std::string lecteur = connecter("lecteur1", '6');
  // Taken once the orders and sessions exist, so the final comparison covers only the refused
  // requests.
  const auto avant = relancesJournalisees();
  // The cases stop at successive stages: the body is parsed before the session is checked, then
  // come the role, the id and finally the store. The reader thus gets 403 even with a valid id,
  // the numeric id 12 is treated like a missing one, and the long id has 201 characters, one over
  // the limit.
  const struct {
    const char* cas;
    std::string corps;
    std::string jeton;
    int statut;
    std::string erreur;  // vide : seulement le statut
  } cas[] = {
      {"sans jeton", ecrireJson(Json{{"id", due}}), "", 401, "Jeton de session manquant."},
      {"jeton inconnu", ecrireJson(Json{{"id", due}}), std::string(64, 'f'), 401, "Session inconnue ou expirée."},
      {"lecteur", ecrireJson(Json{{"id", due}}), lecteur, 403, "Rôle Lecteur : accès strictement en lecture seule."},
      {"sans id", "{}", operateur, 400, "Commande à relancer manquante ou invalide."},
      {"id d'un autre type", ecrireJson(Json{{"id", 12}}), operateur, 400, "Commande à relancer manquante ou invalide."},
      {"id trop long", ecrireJson(Json{{"id", std::string(kIdRelanceMax + 1, 'a')}}), operateur, 400, ""},
      {"pas du JSON", "id=" + due, operateur, 400, ""},
      {"corps trop imbriqué", std::string(100, '[') + std::string(100, ']'), operateur, 400, ""},
      {"commande inconnue", ecrireJson(Json{{"id", "x' OR 1=1 --"}}), operateur, 404, ""},
      {"commande soldée", ecrireJson(Json{{"id", soldee}}), operateur, 400,
       "Cette commande n'a plus rien à payer : aucune relance n'est nécessaire."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    const auto r = essai::appelerApi(port, "POST", "/api/wifi/relance", c.corps, c.jeton);
    EXPECT_EQ(r.statut, c.statut) << r.corps;
    EXPECT_EQ(r.json["ok"], false);
    if (!c.erreur.empty()) {
      EXPECT_EQ(r.json["erreur"], c.erreur);
    }
  }
  EXPECT_EQ(relancesJournalisees(), avant);
  EXPECT_EQ(essai::appelerApi(port, "GET", "/api/wifi/relances").statut, 401);
}

TEST_F(RoutesRelance, FreineeEn429SansRienJournaliser) {
  std::vector<std::string> ids;
  // Eleven orders: ten use up the quota per minute, and the eleventh, never reminded, can only be
  // refused by that quota.
  for (int i = 0; i < 11; ++i) ids.push_back(commande(Json{{"numero_commande", "CMD-F" + std::to_string(i)}, {"reste_a_payer", 500}}));
  std::string jeton = connecter("operateur1", '4');
  // `jeton` is captured by reference, so each later login changes the session this lambda uses.
  const auto relancer = [&](const std::string& id) {
    return essai::appelerApi(port, "POST", "/api/wifi/relance", ecrireJson(Json{{"id", id}}), jeton);
  };
  ASSERT_EQ(relancer(ids[0]).statut, 200);
  auto r = relancer(ids[0]);
  EXPECT_EQ(r.statut, 429) << r.corps;
  EXPECT_EQ(r.json["ok"], false);
  EXPECT_EQ(r.json["erreur"], "Cette commande vient d'être relancée : une nouvelle relance sera possible dans 10 minutes.");
  // Nine more successes at the same instant make ten with ids[0]. The refused repeat is not
  // counted, otherwise ids[9] would already get 429.
  for (int i = 1; i < 10; ++i) ASSERT_EQ(relancer(ids[i]).statut, 200) << i;
  r = relancer(ids[10]);
  EXPECT_EQ(r.statut, 429) << r.corps;
  EXPECT_EQ(r.json["erreur"], "Trop de relances en une minute (10 au plus) : réessayez dans 60 secondes.");
  EXPECT_EQ(relancesJournalisees(), 10u);
  // Une nouvelle session du même compte n'efface pas le frein de la commande.
  jeton = connecter("operateur1", '4');
  EXPECT_EQ(relancer(ids[0]).statut, 429);
  // The step covers the order's whole interval, ten minutes according to the message above, so the
  // quota per minute has also run out.
  horloge.avancer(kIntervalleRelanceCommandeMs);
  jeton = connecter("operateur1", '4');  // la précédente a expiré par inactivité
  EXPECT_EQ(relancer(ids[0]).statut, 200);
}

// Does not use the fixture, whose SetUp connects the journal. The runtime opens the two routes
// only when both callbacks are set.
TEST(RoutesRelanceAbsentes, SansJournalBrancheLesRoutesNExistentPas) {
  HorlogeFixe horloge{kT0};
  essai::DossierTemporaire donnees;
  WifiRuntime runtime(essai::optionsEssai(horloge, donnees));
  auto rapport = runtime.demarrer(0, ecrireJson(snapshot()));
  ASSERT_TRUE(rapport.ok()) << rapport.message();
  const auto port = (*rapport)["port"].get<std::uint16_t>();
  EXPECT_EQ(essai::appelerApi(port, "POST", "/api/wifi/relance", "{}").statut, 405);
  // GET hors de l'API : un fichier statique, absent ici.
  EXPECT_EQ(essai::appelerApi(port, "GET", "/api/wifi/relances").statut, 404);
}

}  // namespace
}  // namespace korvan

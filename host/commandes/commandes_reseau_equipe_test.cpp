// Les six commandes du serveur menées par le contrôleur du cœur : gardes, journal, cycle
// consommateur de la file, révocation, déclenchement après une écriture du poste.
#include "host/commandes/commandes_reseau_equipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/accounts/essai_comptes.h"
#include "core/accounts/session.h"
#include "core/team/controleur_equipe.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_comptes.h"
#include "host/commandes/commandes_store.h"
#include "host/http/client_essai.h"
#include "host/lan/runtime_wifi.h"

namespace korvan {
namespace {

using essai::kPinEssai;

struct ReponseApi {
  int statut = 0;
  std::string corps;
  Json json;
};

ReponseApi appelerApi(std::uint16_t port, const std::string& methode, const std::string& cible,
                      const std::string& corps = {}, const std::string& jeton = {}) {
  std::vector<std::pair<std::string, std::string>> entetes;
  if (!jeton.empty()) entetes.emplace_back("Authorization", "Bearer " + jeton);
  ReponseApi r;
  if (const auto lue = essai::analyserReponse(essai::echanger(port, essai::requete(methode, cible, corps, entetes)))) {
    r.statut = lue->statut;
    r.corps = lue->corps;
    r.json = lireJson(r.corps).value_or(Json());
  }
  return r;
}

// Serveur réel sur 127.0.0.1, port du système, sans fichier d'état ni ressources.
// Écoute sur la boucle locale, adresse annoncée lue dans la liste des interfaces.
OptionsWifi optionsServeur(Horloge& horloge, std::atomic<int>& liaisons) {
  OptionsWifi o;
  o.horloge = &horloge;
  o.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
  o.interfaces = [] {
    return std::vector<InterfaceReseau>{{"lo", 0x7F000001, true, true}, {"eth0", 0x0A010203, true, false}};
  };
  o.ressources = [](std::string_view) { return std::optional<RessourceDecompressee>(); };
  o.dossierDist = "/nonexistent-korvan-dist";
  o.adresseEcoute = "127.0.0.1";
  o.lier = [&liaisons](std::string_view ip, std::uint16_t) {
    ++liaisons;
    return lierEcoute(ip, 0);
  };
  return o;
}

Json lireTexte(const Resultat<Json>& r) {
  EXPECT_TRUE(r) << (r ? "" : r.message());
  if (!r || !r->is_string()) return nullptr;
  return lireJson(r->get<std::string>()).value_or(Json());
}

class CommandesReseauEquipe : public essai::BaseComptes {
 protected:
  void SetUp() override {
    essai::BaseComptes::SetUp();
    poserCompte("p0", "Patron", std::string(role::kProprietaire));
    poserCompte("c1", "awa", std::string(role::kOperateur));
    redemarrer();
    runtime = std::make_unique<WifiRuntime>(optionsServeur(horloge, liaisons));
    OptionsControleurEquipe o;
    o.identite = {"KORVAN Tavelor", "1.0.1", "com.korvan.tavelor"};
    o.periode = std::chrono::hours(1);  // seuls les déclenchements font tourner le minuteur ici
    controleur = std::make_unique<ControleurEquipe>(*base, *runtime, o);
    // Les vraies commandes du magasin : aucune n'est déclarée au réseau d'équipe.
    enregistrerCommandesStore(table, *base, resolveurAuteurSession(*session));
    enregistrerCommandesReseauEquipe(table, *controleur, *runtime, *base, *session);
    controleur->lancerMinuteur();
  }
  void TearDown() override {
    controleur.reset();
    runtime.reset();
  }
  Resultat<Json> appeler(std::string_view c, const Json& args = Json::object()) { return table.appeler(c, args); }
  std::vector<std::string> actions() {
    std::vector<std::string> a;
    const auto entrees = base->lireJournalRecent(1000).valeur();
    for (const auto& e : entrees) a.insert(a.begin(), e.utilisateur + " " + e.action + " " + e.cible);
    return a;
  }

  std::atomic<int> liaisons{0};
  std::unique_ptr<WifiRuntime> runtime;
  std::unique_ptr<ControleurEquipe> controleur;
  TableCommandes table;
};

// Serveur arrêté, l'adresse des liens d'invitation est déjà celle qu'il annoncerait ; aucune
// session n'est exigée.
TEST_F(CommandesReseauEquipe, AdresseLocaleSansDemarrer) {
  auto r = appeler("adresse_reseau_local");
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r.valeur(), (Json{{"ip", "10.1.2.3"}}));
  EXPECT_EQ(liaisons.load(), 0);
}

TEST_F(CommandesReseauEquipe, GardeesParLaSessionEtLeDroitDeGererLEquipe) {
  for (const char* c : {"demarrer_serveur_wifi", "arreter_serveur_wifi", "etat_serveur_wifi", "maj_snapshot_wifi",
                        "tirer_mutations_wifi"})
    EXPECT_EQ(appeler(c).message(), message::kSessionVerrouillee) << c;
  EXPECT_EQ(appeler("revoquer_session_wifi", {{"token", "x"}}).message(), message::kSessionVerrouillee);
  ASSERT_TRUE(session->deverrouiller("awa", kPinEssai).ok());
  for (const char* c : {"demarrer_serveur_wifi", "etat_serveur_wifi", "tirer_mutations_wifi"})
    EXPECT_EQ(appeler(c).message(), message::kRefusEquipe) << c;
  EXPECT_FALSE(runtime->actif());
}

TEST_F(CommandesReseauEquipe, DemarrerEchangerRevoquerArreter) {
  ASSERT_TRUE(session->deverrouiller("Patron", kPinEssai).ok());
  const Json rapport = lireTexte(appeler("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "{\"comptes\":[]}"}}));
  ASSERT_EQ(rapport["actif"], true);
  // Le démarrage journalisé lance un cycle : qu'il soit passé, sinon il tirerait la mutation
  // avant la commande essayée.
  controleur->attendreRepos();
  const auto port = rapport["port"].get<std::uint16_t>();
  // Instantané construit par le cœur (la page n'en fournit pas) : le compte d'awa y est.
  const auto login = appelerApi(port, "POST", "/api/wifi/login",
                                       ecrireJson(Json{{"identifiant", "AWA"}, {"pin_hash_hex", essai::empreinteEssai()},
                                                       {"device_label", "Tecno Spark"}}));
  ASSERT_EQ(login.statut, 200) << login.corps;
  const std::string jeton = login.json["token"];
  const auto mutation = appelerApi(
      port, "POST", "/api/wifi/mutate",
      ecrireJson(Json{{"type", "upsert"}, {"table", "commandes_menuiserie"}, {"op_uuid", "op-1"},
                      {"record", {{"id", "r1"}, {"client", "Mabiala"}}}}),
      jeton);
  ASSERT_EQ(mutation.statut, 200) << mutation.corps;

  const Json bilan = lireTexte(appeler("tirer_mutations_wifi"));
  EXPECT_EQ(bilan["ecrites"], 1);
  EXPECT_EQ(bilan["pousse"], true);
  EXPECT_FALSE(bilan.contains("mutations")) << "la page ne reçoit jamais la file";
  EXPECT_EQ((*base->lireUn("commandes_menuiserie", "r1").valeur())["client"], "Mabiala");
  EXPECT_EQ(lireTexte(appeler("etat_serveur_wifi"))["changements"], 1);

  const Json revocation = lireTexte(appeler("revoquer_session_wifi", {{"token", jeton}}));
  EXPECT_EQ(revocation["libelle"], "awa (Tecno Spark)");
  EXPECT_EQ(appelerApi(port, "GET", "/api/wifi/snapshot", {}, jeton).statut, 401);
  ASSERT_TRUE(appeler("arreter_serveur_wifi"));
  ASSERT_TRUE(appeler("arreter_serveur_wifi"));  // déjà arrêté : pas de seconde entrée

  const auto a = actions();
  const std::vector<std::string> attendues{
      "Patron DEMARRAGE_WIFI_LOCAL " + rapport["url_base"].get<std::string>(), "awa CREATION commandes_menuiserie:r1",
      "Patron REVOCATION_APPAREIL_WIFI awa (Tecno Spark)", "Patron ARRET_WIFI_LOCAL serveur_lan"};
  ASSERT_GE(a.size(), attendues.size());
  EXPECT_EQ(std::vector<std::string>(a.end() - static_cast<long>(attendues.size()), a.end()), attendues);
  const auto derniere = base->lireJournalRecent(2).valeur();
  EXPECT_EQ(derniere.back().details, jeton.substr(0, 10));
}

// Le cycle suit les écritures validées de la base, pas une liste de commandes : une commande
// refusée n'en lance pas, une commande qui écrit en lance un.
TEST_F(CommandesReseauEquipe, UneEcritureReussieDuPosteDeclencheUnCycle) {
  ASSERT_TRUE(session->deverrouiller("Patron", kPinEssai).ok());
  ASSERT_TRUE(appeler("demarrer_serveur_wifi", {{"port", 0}}));
  controleur->attendreRepos();
  const auto avant = controleur->cyclesExecutes();
  EXPECT_FALSE(appeler("enregistrer_fiche", {{"table", "table_inconnue"}, {"fiche", {{"id", "r1"}}}}));
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), avant);
  ASSERT_TRUE(appeler("enregistrer_fiche", {{"table", "commandes_menuiserie"}, {"fiche", {{"id", "r1"}}}}));
  controleur->attendreRepos();
  EXPECT_EQ(controleur->cyclesExecutes(), avant + 1);
}

}  // namespace
}  // namespace korvan

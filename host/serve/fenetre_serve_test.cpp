// Routes de la fenêtre de l'application sur le serveur de l'interface : échange du jeton de
// l'adresse, présence de la page, demande d'une seconde instance ; et la décision d'arrêt.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/serve/jetons_adresse.h"
#include "host/serve/mode_serve.h"
#include "host/serve/presence_fenetre.h"

namespace korvan {
namespace {

using Entetes = std::vector<std::pair<std::string, std::string>>;

RequeteHttp requete(std::string methode, std::string chemin, Entetes entetes) {
  RequeteHttp r;
  r.methode = std::move(methode);
  r.chemin = std::move(chemin);
  r.cible = r.chemin;
  entetes.emplace_back("host", "127.0.0.1:4321");
  r.entetes = std::move(entetes);
  return r;
}

RechercheRessource aucuneRessource() {
  return [](std::string_view) -> std::optional<RessourceDecompressee> { return std::nullopt; };
}

TEST(JetonsAdresse, UnSeulUsageEtExpiration) {
  HorlogeFixe horloge(1'000'000);
  JetonsAdresse jetons(horloge, 120'000, 2);
  const std::string a = jetons.emettre();
  const std::string b = jetons.emettre();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_FALSE(jetons.consommer(""));
  EXPECT_FALSE(jetons.consommer(a.substr(0, 63) + (a.back() == '0' ? "1" : "0")));
  EXPECT_TRUE(jetons.consommer(a));
  EXPECT_FALSE(jetons.consommer(a));  // déjà échangé : l'historique ne garde qu'un jeton usé

  // Le plus ancien cède sa place quand il y en a trop en attente.
  const std::string c = jetons.emettre();
  const std::string d = jetons.emettre();
  EXPECT_FALSE(jetons.consommer(b));
  // Expiration à la milliseconde près.
  horloge.avancer(119'999);
  EXPECT_TRUE(jetons.consommer(c));
  horloge.avancer(1);
  EXPECT_FALSE(jetons.consommer(d));
}

TEST(PresenceFenetre, GraceApresLaDernierePresenceEtAuDemarrage) {
  HorlogeFixe horloge(0);
  DelaisPresence delais;
  delais.graceMs = 10'000;
  delais.graceDemarrageMs = 90'000;
  delais.maintien = std::chrono::milliseconds(0);
  PresenceFenetre presence(horloge, delais);

  // Avant la première page : la grâce du démarrage du navigateur.
  horloge.regler(89'999);
  EXPECT_FALSE(presence.fenetreAbsente());
  EXPECT_TRUE(presence.tenir());
  // Après : la grâce courte, comptée depuis la fin de la dernière présence.
  horloge.avancer(9'999);
  EXPECT_FALSE(presence.fenetreAbsente());
  horloge.avancer(1);
  EXPECT_TRUE(presence.fenetreAbsente());
  // Un rechargement (nouvelle présence) ramène la fenêtre.
  EXPECT_TRUE(presence.tenir());
  EXPECT_FALSE(presence.fenetreAbsente());

  HorlogeFixe autre(0);
  PresenceFenetre jamaisVue(autre, delais);
  autre.regler(90'000);
  EXPECT_TRUE(jamaisVue.fenetreAbsente());
}

TEST(PresenceFenetre, TenueCompteCommePresenteEtArretLaLibere) {
  HorlogeFixe horloge(0);
  DelaisPresence delais;
  delais.maintien = std::chrono::hours(1);
  PresenceFenetre presence(horloge, delais);
  std::atomic<int> suite{-1};
  std::thread page([&] { suite = presence.tenir() ? 1 : 0; });
  while (presence.tenues() == 0) std::this_thread::yield();
  horloge.avancer(3'600'000);
  EXPECT_FALSE(presence.fenetreAbsente());  // une requête tenue : la fenêtre est là
  presence.arreter();
  page.join();
  EXPECT_EQ(suite.load(), 0);
  EXPECT_FALSE(presence.tenir());  // arrêtée : plus de présence tenue
}

class RoutesFenetre : public ::testing::Test {
 protected:
  RoutesFenetre() : jetons_(horloge_), presence_(horloge_, delaisCourts()) {}
  static DelaisPresence delaisCourts() {
    DelaisPresence d;
    d.maintien = std::chrono::milliseconds(0);
    return d;
  }
  ContexteServe fenetre() {
    ContexteServe c{commandes_, "session-secrete", 4321, aucuneRessource()};
    c.jetonsAdresse = &jetons_;
    c.presence = &presence_;
    c.cleInstance = "cle-instance";
    c.ouvrirFenetre = [this] { ++fenetresOuvertes_; };
    return c;
  }
  HorlogeFixe horloge_{0};
  TableCommandes commandes_;
  JetonsAdresse jetons_;
  PresenceFenetre presence_;
  int fenetresOuvertes_ = 0;
};

TEST_F(RoutesFenetre, EchangeDuJetonDAdresseContreLaSession) {
  const std::string adresse = jetons_.emettre();
  auto r = repondreServe(requete("POST", "/__korvan/jeton", {{"x-korvan-jeton", adresse}}), fenetre());
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.corpsComplet(), R"({"ok":true,"resultat":{"jeton":"session-secrete","presence":true}})");

  const struct {
    std::string methode;
    Entetes entetes;
    int statut;
  } refus[] = {
      {"POST", {{"x-korvan-jeton", adresse}}, 403},            // déjà échangé
      {"POST", {{"x-korvan-jeton", "session-secrete"}}, 403},  // la session n'est pas une adresse
      {"POST", {}, 403},
      {"GET", {{"x-korvan-jeton", jetons_.emettre()}}, 405},
  };
  for (const auto& c : refus) {
    auto rr = repondreServe(requete(c.methode, "/__korvan/jeton", c.entetes), fenetre());
    EXPECT_EQ(rr.statut, c.statut) << c.methode;
    EXPECT_EQ(rr.corpsComplet().find("session-secrete"), std::string::npos);
  }
  // L'hôte est vérifié avant tout : pas d'échange depuis une page d'un autre nom.
  auto mauvaisHote = requete("POST", "/__korvan/jeton", {{"x-korvan-jeton", jetons_.emettre()}});
  mauvaisHote.entetes.back().second = "localhost:4321";
  EXPECT_EQ(repondreServe(mauvaisHote, fenetre()).statut, 403);
}

TEST_F(RoutesFenetre, ModeServeLAdresseGardeLeJetonDeSession) {
  ContexteServe serve{commandes_, "session-secrete", 4321, aucuneRessource()};
  for (int i = 0; i < 2; ++i) {  // réutilisable : la ligne imprimée sert à chaque parcours
    auto r = repondreServe(requete("POST", "/__korvan/jeton", {{"x-korvan-jeton", "session-secrete"}}), serve);
    EXPECT_EQ(r.corpsComplet(), R"({"ok":true,"resultat":{"jeton":"session-secrete","presence":false}})");
  }
  EXPECT_EQ(repondreServe(requete("POST", "/__korvan/presence", {{"x-korvan-jeton", "session-secrete"}}), serve).statut,
            404);
  EXPECT_EQ(repondreServe(requete("POST", "/__korvan/instance/fenetre", {{"x-korvan-instance", ""}}), serve).statut, 403);
}

TEST_F(RoutesFenetre, PresenceExigeLaSession) {
  auto r = repondreServe(requete("POST", "/__korvan/presence", {{"x-korvan-jeton", "session-secrete"}}), fenetre());
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(r.corpsComplet(), R"({"ok":true,"resultat":{"suite":true}})");
  horloge_.avancer(90'000);
  EXPECT_EQ(repondreServe(requete("POST", "/__korvan/presence", {{"x-korvan-jeton", "autre"}}), fenetre()).statut, 403);
  EXPECT_TRUE(presence_.fenetreAbsente());  // le refus ne compte pas comme une présence
}

TEST_F(RoutesFenetre, SecondeInstanceAvecLaCleSeulement) {
  for (const Entetes& e : {Entetes{}, Entetes{{"x-korvan-instance", "cle-instancE"}}, Entetes{{"x-korvan-jeton", "session-secrete"}}})
    EXPECT_EQ(repondreServe(requete("POST", "/__korvan/instance/fenetre", e), fenetre()).statut, 403);
  EXPECT_EQ(fenetresOuvertes_, 0);
  auto r = repondreServe(requete("POST", "/__korvan/instance/fenetre", {{"x-korvan-instance", "cle-instance"}}), fenetre());
  EXPECT_EQ(r.statut, 200);
  EXPECT_EQ(fenetresOuvertes_, 1);
}

}  // namespace
}  // namespace korvan

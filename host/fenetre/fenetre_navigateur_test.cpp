// La fenêtre confiée au navigateur, de bout en bout sur la boucle locale, avec un navigateur
// d'essai (il note les adresses) et une horloge injectée : échange du jeton de l'adresse,
// présence, arrêt après la grâce, seconde instance, port déjà pris.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/commun/dossier_temporaire.h"
#include "core/commun/json.h"
#include "host/fenetre/fenetre_navigateur.h"
#include "host/fenetre/instance_unique.h"
#include "host/http/client_essai.h"
#include "host/http/socket.h"

namespace korvan {
namespace {

using namespace std::chrono_literals;

class NavigateurEssai {
 public:
  Resultat<std::string> ouvrir(const std::string& adresse) {
    {
      std::lock_guard v(m_);
      adresses_.push_back(adresse);
    }
    cv_.notify_all();
    return std::string("navigateur d'essai");
  }
  std::string attendre() {
    std::unique_lock v(m_);
    if (!cv_.wait_for(v, 20s, [&] { return !adresses_.empty(); })) return {};
    auto a = adresses_.front();
    adresses_.pop_front();
    return a;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> adresses_;
};

struct AdresseLue {
  std::uint16_t port = 0;
  std::string jeton;
};

AdresseLue lireAdresse(const std::string& adresse) {
  const std::string debut = "http://127.0.0.1:";
  const auto barre = adresse.find("/#jeton=");
  if (!adresse.starts_with(debut) || barre == std::string::npos) return {};
  return {static_cast<std::uint16_t>(std::stoi(adresse.substr(debut.size(), barre - debut.size()))),
          adresse.substr(barre + 8)};
}

// Requête écrite à la main : l'en-tête Host doit nommer le port, comme chez un navigateur.
std::optional<essai::ReponseLue> poster(std::uint16_t port, const std::string& chemin,
                                        const std::vector<std::pair<std::string, std::string>>& entetes) {
  std::string r = "POST " + chemin + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const auto& [n, v] : entetes) r += n + ": " + v + "\r\n";
  r += "Content-Length: 0\r\n\r\n";
  return essai::analyserReponse(essai::echanger(port, r, {true, 10s}));
}

// Fil de la fenêtre : à la sortie de l'essai, même sur un échec, l'horloge passe toute grâce
// et le fil est attendu (jamais un essai bloqué).
class FilFenetre {
 public:
  FilFenetre(Fenetre& fenetre, HorlogeFixe& horloge) : horloge_(horloge), fil_([&] {
    fin_ = fenetre.executer();
    finie_ = true;
  }) {}
  ~FilFenetre() { attendre(); }
  void attendre() {
    if (!fil_.joinable()) return;
    if (!finie_) {
      // Pas de grâce à attendre quand l'essai est fini : l'horloge saute au-delà.
      while (!finie_) {
        horloge_.avancer(1'000'000);
        std::this_thread::sleep_for(50ms);
      }
    }
    fil_.join();
  }
  void rejoindre() { fil_.join(); }
  bool finie() const { return finie_; }
  const Resultat<void>& fin() const { return fin_; }

 private:
  HorlogeFixe& horloge_;
  Resultat<void> fin_ = erreur(CodeErreur::Interne, "pas fini");
  std::atomic<bool> finie_{false};
  std::thread fil_;
};

class FenetreNavigateurEssai : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = creerDossierTemporaire("korvan-fenetre-");
    commandes_.enregistrer({"ping", {}, [](const Json&) -> Resultat<Json> { return Json{{"pong", true}}; }});
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dossier_, ec);
  }
  ConfigurationFenetre configuration(std::uint16_t port = 0) {
    ConfigurationFenetre c;
    c.jeton = "session-essai";
    c.port = port;
    c.horloge = &horloge_;
    c.presence.maintien = 20ms;
    c.ouvrirNavigateur = [this](const std::string& a) { return navigateur_.ouvrir(a); };
    return c;
  }
  std::filesystem::path dossier_;
  HorlogeFixe horloge_{1'000'000};
  NavigateurEssai navigateur_;
  TableCommandes commandes_;
};

TEST_F(FenetreNavigateurEssai, JetonEchangeUneFoisPresenceEtArretApresLaGrace) {
  auto config = configuration();
  auto reserve = reserverInstanceNavigateur(config, dossier_);
  ASSERT_TRUE(reserve) << reserve.message();
  ASSERT_TRUE(reserve.valeur());
  auto fenetre = creerFenetreNavigateur(config, commandes_);
  FilFenetre fil(*fenetre, horloge_);

  const auto adresse = lireAdresse(navigateur_.attendre());
  ASSERT_NE(adresse.port, 0);
  // Le jeton de l'adresse n'ouvre pas les commandes ; échangé, il rend la session, une fois.
  auto commande = poster(adresse.port, "/__korvan/commande/ping", {{"X-Korvan-Jeton", adresse.jeton}});
  ASSERT_TRUE(commande);
  EXPECT_EQ(commande->statut, 403);
  auto echange = poster(adresse.port, "/__korvan/jeton", {{"X-Korvan-Jeton", adresse.jeton}});
  ASSERT_TRUE(echange);
  EXPECT_EQ(echange->corps, R"({"ok":true,"resultat":{"jeton":"session-essai","presence":true}})");
  auto encore = poster(adresse.port, "/__korvan/jeton", {{"X-Korvan-Jeton", adresse.jeton}});
  ASSERT_TRUE(encore);
  EXPECT_EQ(encore->statut, 403);
  commande = poster(adresse.port, "/__korvan/commande/ping", {{"X-Korvan-Jeton", "session-essai"}});
  ASSERT_TRUE(commande);
  EXPECT_EQ(commande->corps, R"({"ok":true,"resultat":{"pong":true}})");

  // Une seconde instance ramène une fenêtre, avec un autre jeton d'adresse.
  ASSERT_TRUE(demanderFenetreAInstance(dossier_, 10s));
  const auto seconde = lireAdresse(navigateur_.attendre());
  EXPECT_EQ(seconde.port, adresse.port);
  EXPECT_NE(seconde.jeton, adresse.jeton);

  // Présence tenue puis rendue ; la grâce court depuis la dernière.
  auto presence = poster(adresse.port, "/__korvan/presence", {{"X-Korvan-Jeton", "session-essai"}});
  ASSERT_TRUE(presence);
  EXPECT_EQ(presence->corps, R"({"ok":true,"resultat":{"suite":true}})");
  horloge_.avancer(9'000);
  std::this_thread::sleep_for(600ms);  // plus de deux tours de surveillance
  EXPECT_FALSE(fil.finie());
  horloge_.avancer(1'000);
  fil.rejoindre();
  EXPECT_TRUE(fil.fin()) << fil.fin().message();
  // Instance rendue avec la fenêtre : le fichier publié est retiré, le verrou se reprend.
  EXPECT_TRUE(std::filesystem::exists(dossier_ / "instance.json"));
  config.instance.reset();
  fenetre.reset();
  EXPECT_FALSE(std::filesystem::exists(dossier_ / "instance.json"));
  auto reprise = prendreVerrouInstance(dossier_);
  ASSERT_TRUE(reprise);
  EXPECT_TRUE(reprise.valeur());
}

TEST_F(FenetreNavigateurEssai, PortPrisUnVoisinLibreEstPris) {
  // Le port voulu et son premier voisin tenus : le programme écoute plus loin, sur un voisin
  // (presque toujours le suivant), jamais sur un port tenu.
  auto occupe = lierEcoute("127.0.0.1", 0);
  ASSERT_TRUE(occupe);
  const auto portPris = portLocal(occupe.valeur().get());
  ASSERT_TRUE(portPris);
  const unsigned voulu = portPris.valeur();
  // (Port voulu 65535 : le « voisin » est lui-même, déjà tenu.)
  auto voisin = lierEcoute("127.0.0.1", static_cast<std::uint16_t>(std::min(voulu + 1, 65535u)));
  auto fenetre = creerFenetreNavigateur(configuration(portPris.valeur()), commandes_);
  FilFenetre fil(*fenetre, horloge_);
  const auto adresse = lireAdresse(navigateur_.attendre());
  EXPECT_NE(adresse.port, 0);
  EXPECT_NE(adresse.port, voulu);
  if (voisin && voulu + 10 <= 65535) {
    EXPECT_NE(adresse.port, voulu + 1);
    // Neuf voisins tous pris par d'autres programmes pendant l'essai : le choix du système.
    EXPECT_TRUE(adresse.port > voulu + 1 && adresse.port <= voulu + 9) << adresse.port << " pour " << voulu;
  }
  // Aucune page n'est jamais venue : la grâce du démarrage du navigateur, puis l'arrêt.
  horloge_.avancer(89'999);
  std::this_thread::sleep_for(600ms);
  EXPECT_FALSE(fil.finie());
  horloge_.avancer(1);
  fil.rejoindre();
  EXPECT_TRUE(fil.fin()) << fil.fin().message();
}

TEST_F(FenetreNavigateurEssai, FenetreFermeePendantUneCommandeLongueLaCommandeFinitEtRepond) {
  std::atomic<bool> commencee{false}, finie{false};
  commandes_.enregistrer({"lente", {}, [&](const Json&) -> Resultat<Json> {
                            commencee = true;
                            std::this_thread::sleep_for(400ms);
                            finie = true;
                            return Json{{"ecrit", true}};
                          }});
  auto fenetre = creerFenetreNavigateur(configuration(), commandes_);
  FilFenetre fil(*fenetre, horloge_);
  const auto adresse = lireAdresse(navigateur_.attendre());
  ASSERT_NE(adresse.port, 0);
  std::optional<essai::ReponseLue> reponse;
  std::thread appel([&] { reponse = poster(adresse.port, "/__korvan/commande/lente", {{"X-Korvan-Jeton", "session-essai"}}); });
  while (!commencee) std::this_thread::sleep_for(1ms);
  // Plus aucune fenêtre : l'arrêt commence pendant la commande, qui va à son terme.
  horloge_.avancer(1'000'000);
  fil.rejoindre();
  EXPECT_TRUE(finie.load());
  appel.join();
  ASSERT_TRUE(reponse);
  EXPECT_EQ(reponse->corps, R"({"ok":true,"resultat":{"ecrit":true}})");
}

TEST_F(FenetreNavigateurEssai, NavigateurIntrouvableLeDitEnFrancais) {
  auto config = configuration();
  config.ouvrirNavigateur = [](const std::string&) -> Resultat<std::string> {
    return erreur(CodeErreur::Interne, "Aucun navigateur n'a pu s'ouvrir : fichier introuvable");
  };
  auto fin = creerFenetreNavigateur(config, commandes_)->executer();
  ASSERT_FALSE(fin);
  EXPECT_EQ(fin.message(), "Aucun navigateur n'a pu s'ouvrir : fichier introuvable");
}

TEST_F(FenetreNavigateurEssai, SecondeInstanceSansPremiereOuFichierHostile) {
  auto premiere = prendreVerrouInstance(dossier_);
  ASSERT_TRUE(premiere && premiere.valeur());
  auto seconde = prendreVerrouInstance(dossier_);
  ASSERT_TRUE(seconde);
  EXPECT_FALSE(seconde.valeur());  // une instance tient déjà le verrou

  const std::string hostiles[] = {
      "",
      "pas du json",
      R"({"port":0,"cle":"ab"})",
      R"({"port":70000,"cle":"ab"})",
      R"({"port":1,"cle":"pas hexadécimal"})",
      R"({"port":"1","cle":"ab"})",
      std::string(5000, ' ') + R"({"port":1,"cle":"ab"})",
  };
  for (const auto& contenu : hostiles) {
    std::ofstream(dossier_ / "instance.json", std::ios::binary | std::ios::trunc) << contenu;
    auto demande = demanderFenetreAInstance(dossier_, 0ms);
    ASSERT_FALSE(demande) << contenu;
    EXPECT_EQ(demande.message().rfind("KORVAN Tavelor est déjà ouvert sur ce poste", 0), 0u) << demande.message();
  }
}

}  // namespace
}  // namespace korvan

// Serveur réel sur 127.0.0.1, client réel : limites de lecture, tête de réponse exacte,
// borne des fils de connexion, arrêt.
#include "host/http/serveur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/http/client_essai.h"

namespace korvan {
namespace {

using essai::analyserReponse;
using essai::ConnexionEssai;
using essai::echanger;
using essai::requete;

// Renvoie en JSON ce que le serveur a compris de la requête.
ReponseHttp echo(const RequeteHttp& r) {
  Json entetes = Json::array();
  for (const auto& [n, v] : r.entetes) entetes.push_back(Json::array({n, v}));
  return ReponseHttp::json(200, Json{{"methode", r.methode},
                                     {"chemin", r.chemin},
                                     {"requete", r.chaineRequete},
                                     {"jeton", r.jeton},
                                     {"longueur", r.longueurContenu},
                                     {"taille_corps", r.corps.size()},
                                     {"debut_corps", r.corps.substr(0, 16)},
                                     {"entetes", entetes}});
}

OptionsServeurHttp optionsRapides() {
  OptionsServeurHttp o;
  o.limites.delaiLecture = std::chrono::milliseconds(300);
  o.limites.delaiEcriture = std::chrono::milliseconds(2000);
  return o;
}

class ServeurEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([this](const RequeteHttp& r) {
                                   ++appels_;
                                   return echo(r);
                                 }),
                                 optionsRapides());
    ASSERT_TRUE(s) << s.message();
    serveur_ = std::move(s).valeur();
    ASSERT_NE(serveur_->port(), 0);
  }

  std::optional<Json> envoyerJson(const std::string& octets) {
    const auto brut = echanger(serveur_->port(), octets);
    const auto r = analyserReponse(brut);
    if (!r || r->statut != 200) return std::nullopt;
    return lireJson(r->corps);
  }

  std::atomic<int> appels_{0};  // déclaré avant le serveur : lui survit jusqu'à son arrêt
  std::unique_ptr<ServeurHttp> serveur_;
};

TEST_F(ServeurEcho, TeteDeReponseExacte) {
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp&) {
    return ReponseHttp::texte(404, "Not Found");
  }));
  ASSERT_TRUE(s);
  EXPECT_EQ(echanger((*s)->port(), requete("GET", "/x")),
            "HTTP/1.1 404 Not Found\r\n"
            "Content-Type: text/plain\r\n"
            "Content-Length: 9\r\n"
            "Cache-Control: no-store\r\n"
            "Connection: close\r\n"
            "\r\n"
            "Not Found");

  const auto brut = echanger(serveur_->port(), requete("GET", "/"));
  const auto r = analyserReponse(brut);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->statut, 200);
  EXPECT_EQ(r->raison, "OK");
  ASSERT_EQ(r->entetes.size(), 4u);
  EXPECT_EQ(r->entetes[0].first, "Content-Type");
  EXPECT_EQ(r->entetes[0].second, "application/json; charset=utf-8");
  EXPECT_EQ(r->entetes[1].second, std::to_string(r->corps.size()));
}

TEST_F(ServeurEcho, EnteteSupplementaireEtCorpsVide) {
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp&) {
    ReponseHttp r;
    r.statut = 204;
    r.entetesSupplementaires = {{"Content-Security-Policy", "default-src 'self'"}};
    return r;
  }));
  ASSERT_TRUE(s);
  EXPECT_EQ(echanger((*s)->port(), requete("OPTIONS", "/")),
            "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n"
            "Content-Security-Policy: default-src 'self'\r\n\r\n");
}

TEST(ServeurHttp, CorpsEnMorceauxPartages) {
  const auto grand = std::make_shared<const std::string>(3'000'000, 'm');
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp&) {
    ReponseHttp r = ReponseHttp::texte(200, "debut-");
    r.suite = {grand, nullptr, std::make_shared<const std::string>(""), std::make_shared<const std::string>("-fin")};
    return r;
  }));
  ASSERT_TRUE(s);
  const auto r = analyserReponse(echanger((*s)->port(), requete("GET", "/")));
  ASSERT_TRUE(r);
  EXPECT_EQ(*r->entete("Content-Length"), std::to_string(6 + 3'000'000 + 4));
  EXPECT_EQ(r->corps, "debut-" + *grand + "-fin");
}

TEST_F(ServeurEcho, LigneDeRequeteEtEntetes) {
  const auto j = envoyerJson(requete("GET", "/caf%C3%A9/a+b?x=%20&y", "",
                                     {{"Authorization", "bearer  jeton-1 "}, {"X-Korvan-Jeton", "s3cret"}}));
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["methode"], "GET");
  EXPECT_EQ((*j)["chemin"], "/café/a b");
  EXPECT_EQ((*j)["requete"], "x=%20&y");
  EXPECT_EQ((*j)["jeton"], "jeton-1");
  const Json attendus = Json::array({Json::array({"host", "127.0.0.1"}), Json::array({"authorization", "bearer  jeton-1"}),
                                     Json::array({"x-korvan-jeton", "s3cret"})});
  EXPECT_EQ((*j)["entetes"], attendus);
}

TEST_F(ServeurEcho, LongueurDeContenu) {
  const struct {
    std::string entete;
    std::string corps;
    std::size_t longueur;
    std::size_t taille;
  } cas[] = {
      {"+12", "abcdefghijklmnop", 12, 12},
      {"-1", "abc", 0, 0},
      {"99999999999999999999999", "abc", 0, 0},
      {"12abc", "abc", 0, 0},
      {"3", "abcdef", 3, 3},
  };
  for (const auto& c : cas) {
    const std::string octets = "POST /p HTTP/1.1\r\nContent-Length: " + c.entete + "\r\n\r\n" + c.corps;
    const auto j = envoyerJson(octets);
    ASSERT_TRUE(j) << c.entete;
    EXPECT_EQ((*j)["longueur"], c.longueur) << c.entete;
    EXPECT_EQ((*j)["taille_corps"], c.taille) << c.entete;
  }
  // Sans Content-Length, et en transfert par morceaux : corps vide.
  const auto sans = envoyerJson("POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
  ASSERT_TRUE(sans);
  EXPECT_EQ((*sans)["taille_corps"], 0);
}

TEST_F(ServeurEcho, CorpsCourtGardeTelQuel) {
  // 100 annoncés, 10 envoyés, puis fermeture en écriture : la requête est traitée avec 10.
  const auto j = envoyerJson("POST /p HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789");
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["longueur"], 100);
  EXPECT_EQ((*j)["taille_corps"], 10);
  EXPECT_EQ((*j)["debut_corps"], "0123456789");
}

TEST_F(ServeurEcho, CorpsPlafonneA4Mio) {
  std::string octets = "POST /p HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n";
  octets += std::string(5'000'000, 'z');
  const auto brut = echanger(serveur_->port(), octets, {true, std::chrono::milliseconds(10000)});
  const auto r = analyserReponse(brut);
  ASSERT_TRUE(r) << brut.size();
  const auto j = lireJson(r->corps);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["longueur"], 4194304);
  EXPECT_EQ((*j)["taille_corps"], 4194304);
}

TEST_F(ServeurEcho, FermetureSansReponse) {
  const struct {
    const char* nom;
    std::string octets;
  } cas[] = {
      {"tête de plus de 65535 octets", "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a')},
      {"méthode seule", "GET\r\n\r\n"},
      {"ligne vide", "\r\n\r\n"},
      {"pair fermé avant la fin de tête", "GET / HTTP/1.1\r\nHost: x\r\n"},
      {"rien", ""},
  };
  for (const auto& c : cas) {
    ConnexionEssai connexion(serveur_->port());
    ASSERT_TRUE(connexion.connectee());
    (void)connexion.envoyer(c.octets);
    connexion.fermerEcriture();
    EXPECT_EQ(connexion.lireTout(std::chrono::milliseconds(5000)), "") << c.nom;
    EXPECT_TRUE(connexion.fermeeParServeur()) << c.nom;
  }
  EXPECT_EQ(appels_.load(), 0);
}

TEST_F(ServeurEcho, TeteEnLfSeulExpireSansReponse) {
  // Jamais de CR LF CR LF : le délai de lecture (300 ms ici) ferme la connexion.
  ConnexionEssai connexion(serveur_->port());
  ASSERT_TRUE(connexion.envoyer("GET / HTTP/1.1\nHost: x\n\n"));
  EXPECT_EQ(connexion.lireTout(std::chrono::milliseconds(5000)), "");
  EXPECT_TRUE(connexion.fermeeParServeur());
  EXPECT_EQ(appels_.load(), 0);
}

TEST_F(ServeurEcho, RequetesConcurrentes) {
  constexpr int kFils = 8, kParFil = 25;
  std::atomic<int> bonnes{0};
  std::vector<std::thread> fils;
  for (int f = 0; f < kFils; ++f)
    fils.emplace_back([&, f] {
      for (int i = 0; i < kParFil; ++i) {
        const auto j = envoyerJson(requete("GET", "/n/" + std::to_string(f * 1000 + i)));
        if (j && (*j)["chemin"] == "/n/" + std::to_string(f * 1000 + i)) ++bonnes;
      }
    });
  for (auto& t : fils) t.join();
  EXPECT_EQ(bonnes.load(), kFils * kParFil);
}

TEST(ServeurHttp, ExceptionDuGestionnaireDonne500EtSilenceFermeSansReponse) {
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, [](const RequeteHttp& r, EcrivainReponse&) {
    if (r.chemin == "/leve") throw std::runtime_error("panne");
  });
  ASSERT_TRUE(s);
  const auto r = analyserReponse(echanger((*s)->port(), requete("GET", "/leve")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->statut, 500);
  EXPECT_EQ(r->raison, "Internal Server Error");
  EXPECT_EQ(echanger((*s)->port(), requete("GET", "/muet")), "");
}

TEST(ServeurHttp, EcrireApresLeRetourDuTravailEtUneSeuleFois) {
  std::atomic<bool> second_refuse{false};
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, [&](const RequeteHttp&, EcrivainReponse& e) {
    std::string corps;
    {
      std::mutex m;
      std::lock_guard verrou(m);  // le travail se fait sous verrou…
      corps = "fait";
    }
    (void)e.envoyer(ReponseHttp::texte(200, corps));  // …l'écriture après l'avoir rendu
    second_refuse = !e.envoyer(ReponseHttp::texte(200, "bis")).ok();
  });
  ASSERT_TRUE(s);
  const auto r = analyserReponse(echanger((*s)->port(), requete("GET", "/")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, "fait");
  EXPECT_TRUE(second_refuse.load());
}

// Gestionnaire qui retient les requêtes « /bloque » jusqu'à ce qu'on les libère.
struct Barriere {
  std::mutex m;
  std::condition_variable cv;
  int entrees = 0;
  bool libre = false;
  void entrer() {
    std::unique_lock v(m);
    ++entrees;
    cv.notify_all();
    cv.wait(v, [&] { return libre; });
  }
  void attendreEntrees(int n) {
    std::unique_lock v(m);
    cv.wait_for(v, std::chrono::seconds(10), [&] { return entrees >= n; });
  }
  void liberer() {
    std::lock_guard v(m);
    libre = true;
    cv.notify_all();
  }
};

TEST(ServeurHttp, BorneDesFilsDeConnexion) {
  Barriere barriere;
  std::atomic<int> rapides{0};
  OptionsServeurHttp options;
  options.connexionsMax = 2;
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0,
                               gestionnaireSimple([&](const RequeteHttp& r) {
                                 if (r.chemin == "/bloque") barriere.entrer();
                                 else ++rapides;
                                 return ReponseHttp::texte(200, r.chemin);
                               }),
                               options);
  ASSERT_TRUE(s);
  auto& serveur = **s;

  ConnexionEssai a(serveur.port()), b(serveur.port()), c(serveur.port());
  ASSERT_TRUE(a.envoyer(requete("GET", "/bloque")));
  ASSERT_TRUE(b.envoyer(requete("GET", "/bloque")));
  barriere.attendreEntrees(2);
  ASSERT_EQ(serveur.connexionsActives(), 2u);

  // La troisième attend dans la file du noyau : rien n'est lu, aucune réponse.
  ASSERT_TRUE(c.envoyer(requete("GET", "/rapide")));
  EXPECT_EQ(c.lireTout(std::chrono::milliseconds(150)), "");
  EXPECT_FALSE(c.fermeeParServeur());
  EXPECT_EQ(rapides.load(), 0);
  EXPECT_EQ(serveur.connexionsActives(), 2u);

  barriere.liberer();
  const auto rc = analyserReponse(c.lireTout(std::chrono::milliseconds(5000)));
  ASSERT_TRUE(rc);
  EXPECT_EQ(rc->corps, "/rapide");
  EXPECT_EQ(analyserReponse(a.lireTout(std::chrono::milliseconds(5000)))->corps, "/bloque");
  EXPECT_EQ(analyserReponse(b.lireTout(std::chrono::milliseconds(5000)))->corps, "/bloque");
}

TEST(ServeurHttp, ArretServiceLesConnexionsAccepteesPuisFermeLEcoute) {
  Barriere barriere;
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp&) {
    barriere.entrer();
    return ReponseHttp::texte(200, "fin");
  }));
  ASSERT_TRUE(s);
  auto serveur = std::move(s).valeur();
  const auto port = serveur->port();

  ConnexionEssai en_cours(port);
  ASSERT_TRUE(en_cours.envoyer(requete("GET", "/")));
  barriere.attendreEntrees(1);

  serveur->demanderArret();
  std::thread arret([&] { serveur->arreter(); });
  barriere.liberer();
  arret.join();  // revient une fois la connexion en cours servie
  EXPECT_TRUE(serveur->termine());
  const auto r = analyserReponse(en_cours.lireTout(std::chrono::milliseconds(5000)));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, "fin");

  ConnexionEssai apres(port);
  EXPECT_FALSE(apres.connectee());  // écoute fermée
}

TEST(ServeurHttp, PortOccupeRefuse) {
  auto premier = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp&) {
    return ReponseHttp::texte(200, "");
  }));
  ASSERT_TRUE(premier);
  const auto second = lierEcoute("127.0.0.1", (*premier)->port());
  ASSERT_FALSE(second);
  EXPECT_FALSE(second.message().empty());
  EXPECT_FALSE(lierEcoute("pas une adresse", 0));
}

}  // namespace
}  // namespace korvan

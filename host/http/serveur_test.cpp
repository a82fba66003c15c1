// Serveur réel sur 127.0.0.1, client réel : limites de lecture, tête de réponse exacte,
// borne des fils de service, clients qui distillent leur requête, arrêt.
#include "host/http/serveur.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "host/http/client_essai.h"

namespace korvan {
namespace {

using essai::analyserReponse;
using essai::ConnexionEssai;
using essai::echanger;
using essai::requete;

// Renvoie en JSON ce que le serveur a compris de la requête.
ReponseHttp echo(const RequeteHttp& r) {
  // Headers go out as an array of pairs rather than as an object, so their order and any repeated
  // name stay visible to the test.
  Json entetes = Json::array();
  for (const auto& [n, v] : r.entetes) entetes.push_back(Json::array({n, v}));
  // The body is reported by its size and first 16 bytes, so the 4 MiB test does not send its whole
  // body back. With an empty body, substr(0, 16) gives an empty string.
  return ReponseHttp::json(200, Json{{"methode", r.methode},
                                     {"chemin", r.chemin},
                                     {"requete", r.chaineRequete},
                                     {"jeton", r.jeton},
                                     {"longueur", r.longueurContenu},
                                     {"taille_corps", r.corps.size()},
                                     {"debut_corps", r.corps.substr(0, 16)},
                                     {"entetes", entetes}});
}

// Sets the write timeout to 2 s and leaves the read limits at their defaults. Tests that need a
// short read limit start their own server.
OptionsServeurHttp optionsRapides() {
  OptionsServeurHttp o;
  o.limites.delaiEcriture = std::chrono::milliseconds(2000);
  return o;
}

// Gives each test its own echo server on a fresh port. Handlers run on service threads while the
// test body runs on the main one, so the two share just the atomic counter.
class ServeurEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so test runs do not collide. The real number is
    // then read back through port().
    auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([this](const RequeteHttp& r) {
                                   ++appels_;
                                   return echo(r);
                                 }),
                                 optionsRapides());
    ASSERT_TRUE(s) << s.message();
    serveur_ = std::move(s).valeur();
    ASSERT_NE(serveur_->port(), 0);
  }

  // A missing response, a status other than 200 and an unreadable JSON body all come back as
  // nullopt. Callers must therefore check the result before they read a field.
  std::optional<Json> envoyerJson(const std::string& octets) {
    const auto brut = echanger(serveur_->port(), octets);
    const auto r = analyserReponse(brut);
    if (!r || r->statut != 200) return std::nullopt;
    return lireJson(r->corps);
  }

  std::atomic<int> appels_{0};  // déclaré avant le serveur : lui survit jusqu'à son arrêt
  std::unique_ptr<ServeurHttp> serveur_;
};

// The first half compares the whole response byte for byte, which also fixes the order of the
// headers. The second half relies on that order to read the JSON response's headers by index.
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
  // Index 1 is Content-Length, as fixed by the exact comparison above. It must equal the number of
  // body bytes actually received.
  EXPECT_EQ(r->entetes[1].second, std::to_string(r->corps.size()));
}

// A response that sets neither type nor body still carries text/plain and a length of 0. Extra
// headers come after the fixed ones and before the blank line.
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

// The body is corps followed by the pieces of suite, in order. Null and empty pieces are accepted
// and add nothing, so the announced length is 6 + 3,000,000 + 4 = 3,000,010. The handler captures
// grand by reference, so grand is declared before the server and outlives it.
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

// The path is decoded (%C3%A9 becomes é, + becomes a space) while the query string stays raw.
// Header names are lowercased and values lose their outer spaces but keep the inner ones. With
// both token headers present, the one from Authorization wins, and its scheme is accepted in
// lowercase.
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

// A leading plus sign is accepted, so +12 keeps 12 of the 16 bytes sent. A negative value, one too
// large for 64 bits or one followed by letters counts as 0, and the body is then empty rather than
// the request refused. Bytes past the announced length are dropped, as with 3 announced and 6
// sent.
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
    // The request is written by hand so that the tested text reaches the parser unchanged as the
    // Content-Length value.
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
  // The announced length stays at 100 although 10 bytes came. A handler that cares about a
  // truncated body has to compare this field with the body size.
  EXPECT_EQ((*j)["longueur"], 100);
  EXPECT_EQ((*j)["taille_corps"], 10);
  EXPECT_EQ((*j)["debut_corps"], "0123456789");
}

// The cap is 4 × 1024 × 1024 = 4,194,304 bytes, and both the reported length and the body are cut
// to it. The other 805,696 bytes are sent by the client all the same, so this also exercises the
// draining that keeps the response from being lost to a reset.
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
    // Closing the sending side tells the server that nothing more will come. Without it, the
    // unfinished heads would stay open until the 5 s silence limit, which is as long as the read
    // below is willing to wait.
    connexion.fermerEcriture();
    EXPECT_EQ(connexion.lireTout(std::chrono::milliseconds(5000)), "") << c.nom;
    // An empty read could also mean that the wait ran out, so the closure is checked separately.
    EXPECT_TRUE(connexion.fermeeParServeur()) << c.nom;
  }
  EXPECT_EQ(appels_.load(), 0);
}

TEST(ServeurHttp, TeteEnLfSeulExpireSansReponse) {
  // Jamais de CR LF CR LF : le délai de silence (300 ms ici) ferme la connexion. Un serveur à
  // part : les autres essais gardent le délai normal, qu'un client retardé ne dépasse pas.
  std::atomic<int> appels{0};
  OptionsServeurHttp options;
  options.limites.delaiLecture = std::chrono::milliseconds(300);
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp& r) {
                                 ++appels;
                                 return echo(r);
                               }),
                               options);
  ASSERT_TRUE(s);
  ConnexionEssai connexion((*s)->port());
  ASSERT_TRUE(connexion.envoyer("GET / HTTP/1.1\nHost: x\n\n"));
  // The client keeps its side open and sends nothing more, so the end of this read comes from the
  // server's 300 ms limit, well before the 5 s allowed here.
  EXPECT_EQ(connexion.lireTout(std::chrono::milliseconds(5000)), "");
  EXPECT_TRUE(connexion.fermeeParServeur());
  EXPECT_EQ(appels.load(), 0);
}

// Each request has its own path: thread 3, turn 7 asks for /n/3007, and turns stay below 1000, so
// numbers cannot overlap. A response delivered to the wrong connection would therefore lower the
// count, expected to be 8 × 25 = 200.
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

// The handler is passed directly, without gestionnaireSimple, because it must be able to return
// without sending anything. The second request goes to the same server, which shows that the
// exception did not stop the service.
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
    // The second send must report failure and put nothing on the wire: the client's body is
    // checked to be exactly the first text.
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
  // Guards entrees and libre, which are shared between the handlers' threads and the test's
  // thread.
  std::mutex m;
  std::condition_variable cv;
  int entrees = 0;
  bool libre = false;
  // Counts the arrival before blocking, so the test can learn that a handler is really inside. The
  // wait gives up the mutex, which lets other handlers enter and liberer() run. The gate opens
  // once: libre stays true, and later arrivals pass straight through.
  void entrer() {
    std::unique_lock v(m);
    ++entrees;
    // One condition variable serves both the test waiting for a count and the handlers waiting for
    // release. Waking a single thread could pick the wrong kind of waiter.
    cv.notify_all();
    cv.wait(v, [&] { return libre; });
  }
  // Gives up after 10 s without saying so. A caller that depends on the count should check the
  // state itself afterwards, as the thread limit test does with connexionsActives().
  void attendreEntrees(int n) {
    std::unique_lock v(m);
    cv.wait_for(v, std::chrono::seconds(10), [&] { return entrees >= n; });
  }
  // Has to be called for a blocked handler to return. Until then the handler holds its service
  // thread, and arreter() and the server's destructor wait for that thread.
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
  // With two service threads, two blocked requests are enough to occupy them all.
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
  // Both blocking requests must be inside the handler before the third is sent, otherwise the
  // third could take a free thread and be answered at once.
  barriere.attendreEntrees(2);
  ASSERT_EQ(serveur.connexionsActives(), 2u);

  // La troisième, lue en entier, attend un fil dans la file du serveur : aucune réponse.
  ASSERT_TRUE(c.envoyer(requete("GET", "/rapide")));
  // The queue length can only be polled, so this checks it about every millisecond, for up to
  // 10,000 turns, and stops as soon as the request appears.
  for (int i = 0; i < 10'000 && serveur.requetesEnFile() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(serveur.requetesEnFile(), 1u);
  EXPECT_EQ(c.lireTout(std::chrono::milliseconds(1)), "");
  // Still open and without an answer: the request is queued, not refused.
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
  // Once the handler has been entered, the request is in service. Stopping earlier could catch it
  // half read, and it would then be closed without a response.
  barriere.attendreEntrees(1);

  serveur->demanderArret();
  // arreter() blocks until the handler returns, and the handler waits for liberer(), which this
  // thread calls next. Calling arreter() here directly would deadlock. It also repeats the stop
  // request already made, which is allowed.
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

// Connexions qui envoient chacune un octet par tour, une pause entre deux tours, depuis un fil
// à part, jusqu'au bout des octets ou jusqu'à arreter(). fini() : allé au bout de lui-même.
class Distillateur {
 public:
  Distillateur(std::uint16_t port, std::size_t n, std::string octets, std::chrono::milliseconds pause)
      : octets_(std::move(octets)) {
    // The connections are opened here, before the thread starts, so the thread finds the vector
    // complete and its size no longer changes.
    for (std::size_t i = 0; i < n; ++i) connexions_.push_back(std::make_unique<ConnexionEssai>(port));
    fil_ = std::thread([this, pause] {
      // Round k sends byte k on every connection, then publishes k + 1. Send failures are ignored
      // because the server may already have closed some of them.
      for (std::size_t k = 0; k < octets_.size() && !stop_.load(); ++k) {
        for (auto& c : connexions_) (void)c->envoyer(std::string_view(octets_).substr(k, 1));
        tours_.store(k + 1);
        std::this_thread::sleep_for(pause);
      }
      if (!stop_.load()) fini_.store(true);
    });
  }
  ~Distillateur() { arreter(); }

  bool toutesConnectees() const {
    for (const auto& c : connexions_)
      if (!c->connectee()) return false;
    return true;
  }
  // Waits at most 1000 × 5 ms, about 5 s, and also returns if the sending has finished. It does
  // not report which of these ended the wait.
  void attendreTours(std::size_t n) const {
    for (int i = 0; i < 1000 && tours_.load() < n && !fini_.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool fini() const { return fini_.load(); }
  // Octets pas encore envoyés (après arreter() : les mêmes pour toutes les connexions).
  std::string reste() const { return octets_.substr(tours_.load()); }
  // Le fil rendu, les connexions reviennent à l'appelant.
  void arreter() {
    // The flag is set before the join so the thread leaves at its next round. The joinable() test
    // allows a second call, such as the destructor's after an explicit one.
    stop_.store(true);
    if (fil_.joinable()) fil_.join();
  }
  // Use the connections only after arreter(), since the sending thread works on the same objects
  // until it is joined.
  std::vector<std::unique_ptr<ConnexionEssai>>& connexions() { return connexions_; }

 private:
  std::string octets_;
  std::vector<std::unique_ptr<ConnexionEssai>> connexions_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> fini_{false};
  // Equals the number of bytes sent on each connection, which is why reste() cuts there. After 3
  // rounds of "GET /lente", what remains begins with " /lente".
  std::atomic<std::size_t> tours_{0};
  std::thread fil_;
};

TEST(ServeurHttp, CentClientsQuiDistillentNeRetiennentPasLeService) {
  std::atomic<int> appels{0};
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp& r) {
    ++appels;
    return ReponseHttp::texte(200, r.chemin);
  }));
  ASSERT_TRUE(s);
  const auto port = (*s)->port();
  // Plus de clients lents que de fils de service (64) : un octet toutes les 20 ms, 4 s en tout,
  // une tête jamais finie tant qu'ils distillent.
  Distillateur lents(port, 100, "GET /lente HTTP/1.1\r\nX: " + std::string(200, 'a'), std::chrono::milliseconds(20));
  ASSERT_TRUE(lents.toutesConnectees());
  lents.attendreTours(3);

  const auto r = analyserReponse(echanger(port, requete("GET", "/normale"), {true, std::chrono::milliseconds(10000)}));
  // Recorded right after the response, before any check. If the slow clients held the service
  // threads, the normal request would have to wait for them. The 100 connections stay under the
  // default limit of 256, so none is evicted either.
  const bool avantLaFinDesLents = !lents.fini();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, "/normale");
  EXPECT_TRUE(avantLaFinDesLents);
  EXPECT_EQ(appels.load(), 1);

  // Les lents n'ont pas été perdus : leur requête finie, chacun a sa réponse.
  lents.arreter();
  // Sends the remaining bytes plus the blank line, which completes each head. This must happen
  // within the 10 s allowed for a whole request, counted from acceptance.
  for (auto& c : lents.connexions()) ASSERT_TRUE(c->envoyer(lents.reste() + "\r\n\r\n"));
  int servis = 0;
  for (auto& c : lents.connexions()) {
    const auto rl = analyserReponse(c->lireTout(std::chrono::milliseconds(10000)));
    if (rl && rl->corps == "/lente") ++servis;
  }
  EXPECT_EQ(servis, 100);
}

TEST(ServeurHttp, DelaiDeLaRequeteEntiereFermeUnClientQuiDistille) {
  std::atomic<int> appels{0};
  OptionsServeurHttp options;
  options.limites.delaiRequete = std::chrono::milliseconds(300);  // le silence permis reste de 5 s
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp&) {
                                 ++appels;
                                 return ReponseHttp::texte(200, "");
                               }),
                               options);
  ASSERT_TRUE(s);
  ConnexionEssai lente((*s)->port());
  ASSERT_TRUE(lente.connectee());
  // Chaque octet arrive bien avant le délai de silence ; seul le délai global peut fermer.
  const std::string octets = "GET / HTTP/1.1\r\nX: " + std::string(1000, 'a');
  std::string recu;
  // The short read paces the sending at up to 20 ms per byte and also notices the closure. With a
  // 300 ms limit the loop should end after some 15 bytes, long before the 1019 available.
  for (std::size_t i = 0; i < octets.size() && !lente.fermeeParServeur(); ++i) {
    (void)lente.envoyer(std::string_view(octets).substr(i, 1));
    recu += lente.lireTout(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(lente.fermeeParServeur());
  EXPECT_EQ(recu, "");
  EXPECT_EQ(appels.load(), 0);
}

TEST(ServeurHttp, ALaBorneLaLectureLaPlusAncienneCedeSaPlace) {
  OptionsServeurHttp options;
  options.connexionsEnAttenteMax = 4;
  auto s = ServeurHttp::ouvrir(
      "127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp& r) { return ReponseHttp::texte(200, r.chemin); }),
      options);
  ASSERT_TRUE(s);
  const auto port = (*s)->port();
  std::vector<std::unique_ptr<ConnexionEssai>> lentes;
  for (int i = 0; i < 4; ++i) {
    lentes.push_back(std::make_unique<ConnexionEssai>(port));
    // The request line is complete but the blank line is missing, so the connection stays in the
    // reading state. A lone CR LF is enough to finish it later.
    ASSERT_TRUE(lentes.back()->envoyer("GET /lente" + std::to_string(i) + " HTTP/1.1\r\n"));
  }
  // Cinquième connexion à la borne : servie ; la plus ancienne en lecture est fermée sans réponse.
  const auto r = analyserReponse(echanger(port, requete("GET", "/normale")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, "/normale");
  EXPECT_EQ(lentes[0]->lireTout(std::chrono::milliseconds(5000)), "");
  EXPECT_TRUE(lentes[0]->fermeeParServeur());
  // The other three must have kept their place: just one connection was given up for the newcomer.
  for (int i = 1; i < 4; ++i) {
    ASSERT_TRUE(lentes[static_cast<std::size_t>(i)]->envoyer("\r\n"));
    const auto rl = analyserReponse(lentes[static_cast<std::size_t>(i)]->lireTout(std::chrono::milliseconds(5000)));
    ASSERT_TRUE(rl) << i;
    EXPECT_EQ(rl->corps, "/lente" + std::to_string(i));
  }
}

TEST(ServeurHttp, AuDelaDuBudgetDOctetsLeClientLePlusGourmandEstFerme) {
  OptionsServeurHttp options;
  // The budget is 65,536 bytes, which the 200,000 body bytes sent below exceed. The 1,000,000
  // announced is under the 4 MiB cap, so the request remains incomplete and can be evicted.
  options.octetsEnAttenteMax = 64 * 1024;
  auto s = ServeurHttp::ouvrir(
      "127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp& r) { return ReponseHttp::texte(200, r.chemin); }),
      options);
  ASSERT_TRUE(s);
  const auto port = (*s)->port();
  // Un petit client qui traîne, puis un gros corps poussé sans jamais être fini.
  ConnexionEssai petit(port);
  // The small client connects first, so it is the older one. Its survival shows that the byte
  // budget selects by bytes held, not by age as the connection limit does.
  ASSERT_TRUE(petit.envoyer("GET /petit HTTP/1.1\r\n"));
  ConnexionEssai gourmand(port);
  (void)gourmand.envoyer("POST /gros HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n" + std::string(200'000, 'g'));
  EXPECT_EQ(gourmand.lireTout(std::chrono::milliseconds(5000)), "");
  EXPECT_TRUE(gourmand.fermeeParServeur());
  // Le petit garde sa place et le service continue.
  ASSERT_TRUE(petit.envoyer("\r\n"));
  const auto r = analyserReponse(petit.lireTout(std::chrono::milliseconds(5000)));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, "/petit");
}

TEST(ServeurHttp, ArretNAttendPasLesClientsQuiDistillent) {
  std::atomic<int> appels{0};
  auto s = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([&](const RequeteHttp&) {
    ++appels;
    return ReponseHttp::texte(200, "");
  }));
  ASSERT_TRUE(s);
  auto serveur = std::move(s).valeur();
  // 10 s de distillation, un octet toutes les 20 ms.
  Distillateur lents(serveur->port(), 3, "GET / HTTP/1.1\r\nX: " + std::string(500, 'a'), std::chrono::milliseconds(20));
  lents.attendreTours(3);
  serveur->arreter();
  const bool avantLaFinDesLents = !lents.fini();
  EXPECT_TRUE(avantLaFinDesLents);
  EXPECT_TRUE(serveur->termine());
  // Joins the sending thread first, because the loop below reads from the connections it was
  // using.
  lents.arreter();
  for (auto& c : lents.connexions()) {
    EXPECT_EQ(c->lireTout(std::chrono::milliseconds(5000)), "");
    EXPECT_TRUE(c->fermeeParServeur());
  }
  EXPECT_EQ(appels.load(), 0);
}

TEST(ServeurHttp, PortOccupeRefuse) {
  auto premier = ServeurHttp::ouvrir("127.0.0.1", 0, gestionnaireSimple([](const RequeteHttp&) {
    return ReponseHttp::texte(200, "");
  }));
  ASSERT_TRUE(premier);
  // The first server is still alive and holds the port, so this second bind must fail with the
  // system's address-in-use error.
  const auto second = lierEcoute("127.0.0.1", (*premier)->port());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.message(), descriptionErreurSysteme(EADDRINUSE));  // texte français
  // Port 0 rules out a busy port, so the failure comes from the text not being an IP address.
  EXPECT_FALSE(lierEcoute("pas une adresse", 0));
}

}  // namespace
}  // namespace korvan

/*
 * Pins down how requests are parsed and assembled, plus two details of the response head. The
 * parsing functions are checked directly on literal heads and tables. lireRequete is driven
 * through SourceMemoire, which serves a string in pieces of a chosen size, and LecteurRequete
 * either through nourrir, which respects aLire(), or by direct calls with arbitrary cuts. Expected
 * sizes such as 65535 and 4194304 come from the defaults of LimitesHttp, so changing those
 * defaults means changing these cases too.
 */
#include "host/http/requete.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/http/reponse.h"

namespace korvan {
namespace {

// Two checks refuse the near misses: "Bearer" stops at 6 characters and more are required, while
// "Bearerabc" is long enough but has no space in seventh place.
TEST(JetonBearer, Table) {
  const struct {
    std::string_view valeur;
    std::optional<std::string> attendu;
  } cas[] = {
      {"Bearer abc", "abc"},
      {"bearer abc", "abc"},          // initiale minuscule admise
      {"BEARER abc", std::nullopt},   // le reste doit être exact
      {"Bearer   abc", "abc"},        // reste rogné
      {"Bearer", std::nullopt},
      {"Bearer:abc", std::nullopt},
      {"Basic abc", std::nullopt},
      {"Bearerabc", std::nullopt},
      {"Bearer a b", "a b"},
      {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(jetonBearer(c.valeur), c.attendu) << c.valeur;
}

// Three outcomes: a readable number up to the cap is kept, one above it is brought down to
// 4194304, and unreadable text gives 0.
TEST(LongueurContenu, Table) {
  const struct {
    std::string_view valeur;
    std::size_t attendu;
  } cas[] = {
      {"12", 12},      {"+12", 12},       {"-1", 0},  {"", 0},          {"abc", 0},
      {"1e3", 0},      {"5000000", 4194304},          {"4194304", 4194304},
      {"99999999999999999999", 0},  // dépassement : 0, pas le plafond
      {"+", 0},        {"++3", 0},
  };
  for (const auto& c : cas) EXPECT_EQ(longueurContenu(c.valeur, 4194304), c.attendu) << c.valeur;
}

TEST(AnalyserTete, LigneDeRequeteEtEntetes) {
  const LimitesHttp limites;
  const auto r = analyserTete(
      "POST /api/wifi/login?x=1&y=%20 HTTP/1.1\r\n"
      "Host:  127.0.0.1:8080 \r\n"
      "X-Korvan-Jeton: abc\r\n"
      "ligne sans deux-points\r\n"
      "Content-Length: +7\r\n"
      "\r\n",
      limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->methode, "POST");
  EXPECT_EQ(r->cible, "/api/wifi/login?x=1&y=%20");
  EXPECT_EQ(r->chemin, "/api/wifi/login");
  EXPECT_EQ(r->chaineRequete, "x=1&y=%20");  // la chaîne de requête reste brute
  ASSERT_NE(r->entete("host"), nullptr);
  EXPECT_EQ(*r->entete("host"), "127.0.0.1:8080");
  ASSERT_NE(r->entete("x-korvan-jeton"), nullptr);
  EXPECT_EQ(*r->entete("x-korvan-jeton"), "abc");
  EXPECT_EQ(r->longueurContenu, 7u);
  // Four lines follow the request line, but the one without a colon is skipped rather than failing
  // the whole head.
  EXPECT_EQ(r->entetes.size(), 3u);
}

TEST(AnalyserTete, LignesIncompletesOuSeparateursVaries) {
  const LimitesHttp limites;
  EXPECT_FALSE(analyserTete("GET\r\n\r\n", limites));
  EXPECT_FALSE(analyserTete("\r\n\r\n", limites));
  EXPECT_FALSE(analyserTete("   \r\n\r\n", limites));
  // Blancs multiples et tabulations entre les mots ; la version est ignorée.
  const auto r = analyserTete("GET \t /a%2Bb+c\r\n\r\n", limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->methode, "GET");
  // A raw + becomes a space, while %2B gives a + that is not decoded a second time.
  EXPECT_EQ(r->chemin, "/a+b c");
  // Une méthode en minuscules est gardée telle quelle (le routage compare la casse).
  EXPECT_EQ(analyserTete("get / HTTP/1.1\r\n\r\n", limites)->methode, "get");
}

TEST(AnalyserTete, AuthorizationSuccessives) {
  const LimitesHttp limites;
  // The last case ends up as "Bearer" once its value is trimmed, 6 characters, which jetonBearer
  // refuses; the token stays empty.
  const struct {
    std::string_view tete;
    std::string_view jeton;
  } cas[] = {
      {"GET / X\r\nAuthorization: Bearer un\r\nAuthorization: Bearer deux\r\n\r\n", "deux"},
      {"GET / X\r\nAuthorization: Bearer un\r\nAuthorization: Basic zz\r\n\r\n", "un"},
      {"GET / X\r\nAUTHORIZATION:   bearer trois  \r\n\r\n", "trois"},
      {"GET / X\r\nAuthorization: BEARER quatre\r\n\r\n", ""},
      {"GET / X\r\nAuthorization: Bearer \r\n\r\n", ""},
  };
  for (const auto& c : cas) {
    const auto r = analyserTete(c.tete, limites);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->jeton, c.jeton) << c.tete;
  }
}

TEST(AnalyserTete, DerniereLongueurRetenue) {
  const LimitesHttp limites;
  const auto r = analyserTete("POST / X\r\nContent-Length: 3\r\nContent-Length: -1\r\n\r\n", limites);
  ASSERT_TRUE(r);
  // -1 is unreadable and counts as 0, yet it still replaces the 3 read before it.
  EXPECT_EQ(r->longueurContenu, 0u);
}

// Lecture sur une source en mémoire, découpée en lectures de taille choisie.
struct SourceMemoire {
  std::string donnees;
  std::size_t pos = 0;
  std::size_t morceau = 4096;
  std::size_t lectures = 0;
  long lire(char* tampon, std::size_t taille) {
    ++lectures;
    // Gives 0 once donnees is used up, which lireRequete takes for a closed peer.
    const std::size_t n = std::min({taille, morceau, donnees.size() - pos});
    std::memcpy(tampon, donnees.data() + pos, n);
    pos += n;
    return static_cast<long>(n);
  }
};

TEST(LireRequete, FinDeTeteAChevalSurDeuxLectures) {
  // Pieces of 1, 2 and 3 bytes necessarily split the four-byte terminator, which exercises the
  // three-byte step back in ajouter; 4096 delivers head, body and surplus in one read.
  for (std::size_t morceau : {1u, 2u, 3u, 5u, 4096u}) {
    SourceMemoire s{"POST /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nabcdEXTRA", 0, morceau};
    const auto r = lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, LimitesHttp{});
    ASSERT_TRUE(r) << morceau;
    EXPECT_EQ(r->corps, "abcd") << morceau;
  }
}

TEST(LireRequete, NeLitPasAuDelaDeLaLongueur) {
  LimitesHttp limites;
  limites.tailleLecture = 16;
  SourceMemoire s{"POST / X\r\n\r\n", 0, 4096};
  s.donnees = "POST / HTTP/1.1\r\nContent-Length: 40\r\n\r\n" + std::string(40, 'a') + std::string(1000, 'b');
  const auto r = lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, limites);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->corps, std::string(40, 'a'));
  // The head is 39 bytes long. Reads of 16 reach 48, which brings 9 body bytes; aLire() then gives
  // 16 and 15, so reading stops at 79, under this bound of 95.
  EXPECT_LE(s.pos, 39u + 40u + 16u);  // au plus une lecture de tête au-delà de la fin
}

TEST(LireRequete, TeteTropLongueOuSourceFermee) {
  LimitesHttp limites;
  {
    SourceMemoire s{std::string(70000, 'a')};
    // No terminator ever comes: the sixteenth read of 4096 brings the total to 65536, above
    // teteMax, and the reader rejects.
    EXPECT_FALSE(lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, limites));
    // Abandon dès que plus de 65535 octets sont arrivés sans fin de tête.
    EXPECT_LE(s.pos, 65535u + 4096u);
  }
  {
    SourceMemoire s{"GET / HTTP/1.1\r\nHost: x\r\n"};  // la source se tarit avant la fin
    EXPECT_FALSE(lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, limites));
  }
  // Limite exacte : lectures de 4096 octets, la recherche a lieu avant le contrôle de taille.
  // Une tête de 65536 octets s'achève dans la lecture qui atteint 65536 : acceptée ;
  // une de 65537 ne s'achève qu'à la lecture suivante : refusée.
  for (const auto& [total, acceptee] : {std::pair{65536u, true}, std::pair{65537u, false}}) {
    const std::string debut = "GET / HTTP/1.1\r\nX: ";
    const std::string tete = debut + std::string(total - debut.size() - 4, 'a') + "\r\n\r\n";
    ASSERT_EQ(tete.size(), total);
    SourceMemoire s{tete};
    EXPECT_EQ(lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, limites).has_value(), acceptee)
        << total;
  }
}

using Etat = LecteurRequete::Etat;

// Nourrit un lecteur morceau par morceau, en respectant aLire() comme le fait le serveur.
Etat nourrir(LecteurRequete& l, std::string_view octets) {
  // aLire() is at least 1 while the state is EnCours, so each pass consumes something and the loop
  // ends.
  while (!octets.empty() && l.etat() == Etat::EnCours) {
    const std::size_t n = std::min(octets.size(), l.aLire());
    l.ajouter(octets.substr(0, n));
    octets.remove_prefix(n);
  }
  return l.etat();
}

TEST(LecteurRequete, TeteEtCorpsCoupesPartout) {
  const std::string tete = "POST /x?a=1 HTTP/1.1\r\nContent-Length: 6\r\nX: y\r\n\r\n";
  const std::string octets = tete + "corps!" + "SURPLUS";
  const std::size_t finCorps = tete.size() + 6;
  // Trois morceaux coupés en i et j : toutes les coupures de la tête, de la fin de tête, du corps.
  for (std::size_t i = 0; i <= octets.size(); ++i) {
    for (std::size_t j = i; j <= octets.size(); ++j) {
      LecteurRequete l{LimitesHttp{}};
      l.ajouter(std::string_view(octets).substr(0, i));
      // The first piece alone completes the request only when it covers the whole body; i = 0
      // passes an empty view, which changes nothing.
      EXPECT_EQ(l.etat(), i >= finCorps ? Etat::Complete : Etat::EnCours) << i;
      l.ajouter(std::string_view(octets).substr(i, j - i));
      // By now the reader may already be Complete, in which case the call has no effect and
      // SURPLUS stays out of the body.
      l.ajouter(std::string_view(octets).substr(j));
      ASSERT_EQ(l.etat(), Etat::Complete) << i << " " << j;
      const RequeteHttp r = l.prendre();
      EXPECT_EQ(r.chemin, "/x");
      EXPECT_EQ(r.chaineRequete, "a=1");
      ASSERT_NE(r.entete("x"), nullptr);
      EXPECT_EQ(*r.entete("x"), "y");
      ASSERT_EQ(r.corps, "corps!") << i << " " << j;
    }
  }
  // Octet par octet, en ne demandant jamais plus que aLire() : rien n'est lu après le corps.
  LecteurRequete l{LimitesHttp{}};
  std::size_t lus = 0;
  while (l.etat() == Etat::EnCours && lus < octets.size()) {
    ASSERT_GE(l.aLire(), 1u);
    l.ajouter(std::string_view(octets).substr(lus++, 1));
  }
  // The state changes on the very byte that fills the body, so the loop stops before the first
  // byte of SURPLUS.
  EXPECT_EQ(lus, finCorps);
  EXPECT_EQ(l.aLire(), 0u);
  EXPECT_EQ(l.prendre().corps, "corps!");
}

TEST(LecteurRequete, FinDeFluxEtRejets) {
  const struct {
    const char* nom;
    std::string octets;
    // Whether the peer closes after the bytes; without it, a short body leaves the reader EnCours,
    // waiting for the rest.
    bool finDeFlux;
    Etat attendu;
    std::string corps;
  } cas[] = {
      {"corps plus court que la longueur, pair fermé", "POST / X\r\nContent-Length: 100\r\n\r\n0123456789", true,
       Etat::Complete, "0123456789"},
      {"corps plus court, pair encore là", "POST / X\r\nContent-Length: 100\r\n\r\n0123456789", false, Etat::EnCours,
       ""},
      {"tête finie sans corps, pair fermé", "GET / X\r\n\r\n", true, Etat::Complete, ""},
      {"tête incomplète, pair fermé", "GET / HTTP/1.1\r\nHost: x\r\n", true, Etat::Rejetee, ""},
      {"rien, pair fermé", "", true, Etat::Rejetee, ""},
      {"fins de ligne LF seules, pair fermé", "GET / HTTP/1.1\nHost: x\n\n", true, Etat::Rejetee, ""},
      {"méthode seule", "GET\r\n\r\n", false, Etat::Rejetee, ""},
      {"tête de plus de 65535 octets", "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a'), false, Etat::Rejetee, ""},
  };
  for (const auto& c : cas) {
    LecteurRequete l{LimitesHttp{}};
    // The refusals by size and by lone method come from here, without finDeFlux; the head with
    // bare LF stays EnCours until that is called.
    nourrir(l, c.octets);
    if (c.finDeFlux) l.finDeFlux();
    ASSERT_EQ(l.etat(), c.attendu) << c.nom;
    if (c.attendu == Etat::Complete) {
      EXPECT_EQ(l.prendre().corps, c.corps) << c.nom;
    } else if (c.attendu == Etat::Rejetee) {
      EXPECT_EQ(l.octetsRetenus(), 0u) << c.nom;
    }
  }
}

TEST(LecteurRequete, MemoireSelonLesOctetsRecusPasSelonLaLongueurAnnoncee) {
  const LimitesHttp limites;
  const std::string annonce = "POST / HTTP/1.1\r\nContent-Length: 4194304\r\n\r\n";
  {
    LecteurRequete l(limites);
    nourrir(l, annonce + "0123456789");
    EXPECT_EQ(l.etat(), Etat::EnCours);
    EXPECT_EQ(l.finDeFlux(), Etat::Complete);
    const RequeteHttp r = l.prendre();
    // The announced length is kept as read; only corps.size() tells how much arrived.
    EXPECT_EQ(r.longueurContenu, 4194304u);
    EXPECT_EQ(r.corps, "0123456789");
    EXPECT_LT(r.corps.capacity(), 4096u);
  }
  {
    // Même chose par lireRequete, la lecture du fuzz et des sources bloquantes.
    SourceMemoire s{annonce + "0123456789"};
    const auto r = lireRequete([&](char* t, std::size_t n) { return s.lire(t, n); }, limites);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->corps.size(), 10u);
    EXPECT_LT(r->corps.capacity(), 4096u);
  }
  {
    // Corps entier : la capacité croît avec lui sans dépasser la longueur annoncée.
    LecteurRequete l(limites);
    nourrir(l, annonce + std::string(4194304, 'c'));
    ASSERT_EQ(l.etat(), Etat::Complete);
    const RequeteHttp r = l.prendre();
    EXPECT_EQ(r.corps.size(), 4194304u);
    // Doubling is capped at the announced length; the 64 extra bytes allow for a standard library
    // that rounds a reservation up.
    EXPECT_LE(r.corps.capacity(), 4194304u + 64u);
  }
}

TEST(PhraseRaison, Table) {
  const struct {
    int statut;
    std::string_view raison;
  } cas[] = {{200, "OK"},        {204, "No Content"},         {400, "Bad Request"},
             {401, "Unauthorized"}, {403, "Forbidden"},     {404, "Not Found"},
             {405, "Method Not Allowed"}, {409, "Conflict"}, {429, "Too Many Requests"},
             {500, "Internal Server Error"},
             {418, "Internal Server Error"}, {201, "Internal Server Error"}};
  // Codes without a phrase of their own, 418 and even 201, fall back on the phrase of 500.
  for (const auto& c : cas) EXPECT_EQ(phraseRaison(c.statut), c.raison) << c.statut;
}

TEST(TeteReponse, EntetesSupplementairesSansInjection) {
  ReponseHttp r = ReponseHttp::texte(200, "x");
  // The second value holds CR LF and the third name holds a colon: both must vanish whole, while
  // the first header is kept.
  r.entetesSupplementaires = {{"Content-Security-Policy", "default-src 'self'"},
                              {"X-Mal", "a\r\nSet-Cookie: b"},
                              {"X:Mal", "c"}};
  // Compared byte for byte, so header order and the final blank line are fixed as well; the length
  // of 1 is that of "x".
  EXPECT_EQ(teteReponse(r),
            "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1\r\n"
            "Cache-Control: no-store\r\nConnection: close\r\n"
            "Content-Security-Policy: default-src 'self'\r\n\r\n");
}

}  // namespace
}  // namespace korvan

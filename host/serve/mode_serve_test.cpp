/*
 * Feeds repondreServe with requests built in memory and compares the status, body and headers it
 * returns. The fixture supplies what such a call needs: two registered commands, a token, port
 * 4321 and a resource lookup that knows a page and a script. The last test needs no fixture, as it
 * takes the content policy constant apart directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/identite.h"
#include "host/serve/mode_serve.h"

namespace korvan {
namespace {

class ModeServe : public ::testing::Test {
 protected:
  void SetUp() override {
    // Counts its runs through the captured fixture, so a test can tell a request that was refused
    // from one that reached the command.
    commandes_.enregistrer({"echo", {{"texte", TypeArgument::Texte}}, [this](const Json& a) -> Resultat<Json> {
                              ++executions_;
                              return Json{{"recu", a["texte"]}};
                            }});
    // Takes no argument and always fails, to show how a command's own error travels back to the
    // page.
    commandes_.enregistrer({"refus", {}, [](const Json&) -> Resultat<Json> {
                              return erreur(CodeErreur::Invalide, "Refusé : donnée incomplète");
                            }});
  }
  ContexteServe contexte() {
    // Paths outside this lookup give nullopt, which the static resource test expects to see as a
    // 404.
    return ContexteServe{commandes_, "jeton-secret", 4321, [](std::string_view chemin) -> std::optional<RessourceDecompressee> {
                           if (chemin == "/" || chemin == "/index.html")
                             return RessourceDecompressee{"<html></html>", "text/html; charset=utf-8"};
                           if (chemin == "/assets/app.js") return RessourceDecompressee{"x()", "text/javascript; charset=utf-8"};
                           return std::nullopt;
                         }};
  }
  // The default header is the Host the server accepts, so tests about something else pass that
  // check. Giving {} for entetes replaces it and sends no header at all.
  static RequeteHttp requete(std::string methode, std::string chemin, std::string corps = {},
                             std::vector<std::pair<std::string, std::string>> entetes = {{"host", "127.0.0.1:4321"}}) {
    RequeteHttp r;
    r.methode = std::move(methode);
    r.chemin = std::move(chemin);
    // Reads r.chemin because the parameter chemin has just been moved from.
    r.cible = r.chemin;
    r.corps = std::move(corps);
    r.entetes = std::move(entetes);
    return r;
  }
  TableCommandes commandes_;
  int executions_ = 0;
};

TEST_F(ModeServe, CommandesEtJeton) {
  const std::vector<std::pair<std::string, std::string>> bon{{"host", "127.0.0.1:4321"}, {"x-korvan-jeton", "jeton-secret"}};
  // A command that runs and fails, or gets bad arguments, still answers 200 with "ok":false; 403,
  // 404 and 405 are for requests turned away earlier. The unknown command with a wrong token
  // expects 403, not 404, so the token must be checked before the name is looked up. The wrong
  // tokens are near misses: one differs only in the case of its last letter, the other is a
  // prefix.
  const struct {
    std::string methode, chemin, corps;
    std::vector<std::pair<std::string, std::string>> entetes;
    int statut;
    std::string corpsAttendu;
  } cas[] = {
      {"POST", "/__korvan/commande/echo", R"({"texte":"é"})", bon, 200, R"({"ok":true,"resultat":{"recu":"é"}})"},
      {"POST", "/__korvan/commande/echo", "{}", bon, 200, R"({"ok":false,"erreur":"Argument manquant : texte"})"},
      {"POST", "/__korvan/commande/echo", "pas du json", bon, 200,
       R"({"ok":false,"erreur":"Arguments invalides : JSON attendu"})"},
      {"POST", "/__korvan/commande/refus", "", bon, 200, R"({"ok":false,"erreur":"Refusé : donnée incomplète"})"},
      {"POST", "/__korvan/commande/inconnue", "{}", bon, 404, R"({"ok":false,"erreur":"Commande inconnue : inconnue"})"},
      {"POST", "/__korvan/commande/echo", R"({"texte":"a"})", {{"host", "127.0.0.1:4321"}}, 403,
       R"({"ok":false,"erreur":"Jeton d'accès invalide."})"},
      {"POST", "/__korvan/commande/echo", R"({"texte":"a"})",
       {{"host", "127.0.0.1:4321"}, {"x-korvan-jeton", "jeton-secreT"}}, 403,
       R"({"ok":false,"erreur":"Jeton d'accès invalide."})"},
      {"POST", "/__korvan/commande/inconnue", "{}", {{"host", "127.0.0.1:4321"}, {"x-korvan-jeton", "jeton"}}, 403,
       R"({"ok":false,"erreur":"Jeton d'accès invalide."})"},
      {"GET", "/__korvan/commande/echo", "", bon, 405, "Méthode non autorisée"},
  };
  for (const auto& c : cas) {
    auto r = repondreServe(requete(c.methode, c.chemin, c.corps, c.entetes), contexte());
    // The path and body are printed because all rows share these two lines, and a failure would
    // not say which row broke.
    EXPECT_EQ(r.statut, c.statut) << c.chemin << " " << c.corps;
    EXPECT_EQ(r.corpsComplet(), c.corpsAttendu) << c.chemin << " " << c.corps;
  }
  EXPECT_EQ(executions_, 1);  // seul l'appel complet et autorisé a exécuté la commande
}

TEST_F(ModeServe, HoteRefuseSaufAdresseEcoutee) {
  // Both address and port must match exactly: each entry gets one of them wrong, omits the port or
  // is empty. A foreign name that resolves to this machine still arrives in Host under its own
  // name, so it is refused.
  for (const char* hote : {"localhost:4321", "127.0.0.1:80", "evil.example:4321", "127.0.0.1", ""}) {
    auto r = repondreServe(requete("GET", "/", "", {{"host", hote}}), contexte());
    EXPECT_EQ(r.statut, 403) << hote;
  }
  // A missing Host is a separate case from the empty one above and is refused too.
  EXPECT_EQ(repondreServe(requete("GET", "/", "", {}), contexte()).statut, 403);
}

TEST_F(ModeServe, RessourcesStatiques) {
  auto racine = repondreServe(requete("GET", "/"), contexte());
  EXPECT_EQ(racine.statut, 200);
  EXPECT_EQ(racine.typeContenu, "text/html; charset=utf-8");
  // ASSERT stops the test here, since the next lines index element 0 and would read out of range
  // on an empty list.
  ASSERT_EQ(racine.entetesSupplementaires.size(), 1u);
  EXPECT_EQ(racine.entetesSupplementaires[0].first, "Content-Security-Policy");
  EXPECT_EQ(racine.entetesSupplementaires[0].second, kPolitiqueContenu);
  // HEAD is accepted like GET, and a script carries no policy header, unlike the page.
  auto script = repondreServe(requete("HEAD", "/assets/app.js"), contexte());
  EXPECT_EQ(script.statut, 200);
  EXPECT_TRUE(script.entetesSupplementaires.empty());
  EXPECT_EQ(repondreServe(requete("GET", "/absent.js"), contexte()).statut, 404);
  EXPECT_EQ(repondreServe(requete("PUT", "/"), contexte()).statut, 405);
  EXPECT_EQ(repondreServe(requete("DELETE", "/index.html"), contexte()).statut, 405);
}

// La directive des scripts ne retombe jamais sur default-src (qui permet le en-ligne et
// l'évaluation pour les styles) : seuls les scripts servis par l'application.
TEST(PolitiqueContenu, ScriptsDeLApplicationSeulement) {
  std::vector<std::string> directives;
  std::string_view reste = kPolitiqueContenu;
  while (!reste.empty()) {
    const auto fin = reste.find(';');
    // Without a further ';', fin is npos and substr takes all that remains, so the last directive
    // needs no terminator.
    std::string_view d = reste.substr(0, fin);
    while (d.starts_with(' ')) d.remove_prefix(1);
    // The prefix also catches longer names such as script-src-elem, so an extra script directive
    // would make the final comparison fail.
    if (d.starts_with("script-src")) directives.emplace_back(d);
    // The npos case needs its own branch: npos + 1 wraps to 0, reste would stay whole and the loop
    // would never end.
    reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
  }
  EXPECT_EQ(directives, std::vector<std::string>{"script-src 'self'"});
}

}  // namespace
}  // namespace korvan

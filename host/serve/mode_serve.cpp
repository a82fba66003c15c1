/*
 * Answers the interface's HTTP requests on the loopback address and starts the server that carries
 * them. repondreServe checks the Host header, then routes to a command, to one of the fixed POST
 * paths or to a resource; the command and POST routes check their own token or key before acting.
 * lancerServeurInterface binds the port, writes it into the context, then shares that context as
 * const with the connection handler. executerModeServe adds the printed address and the wait for a
 * stop request.
 */
#include "host/serve/mode_serve.h"

#include <cstdio>
#include <memory>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/commun/secret.h"
#include "host/http/serveur.h"
#include "host/identite.h"
#include "host/plateforme/arret.h"

namespace korvan {
namespace {

ReponseHttp reponseCommande(int statut, const Json& corps) { return ReponseHttp::json(statut, corps); }

// Texte brut français : le jeu de caractères est dit, pour que les accents passent.
ReponseHttp texteFrancais(int statut, std::string texte) {
  ReponseHttp r = ReponseHttp::texte(statut, std::move(texte));
  r.typeContenu = "text/plain; charset=utf-8";
  return r;
}

ReponseHttp refus(int statut, const std::string& message) {
  return reponseCommande(statut, Json{{"ok", false}, {"erreur", message}});
}

// Le corps (jusqu'au texte entier d'un fichier choisi) est pris à la requête et rendu dès ses
// arguments lus : pendant la commande, le texte n'existe qu'une fois, dans les arguments.
ReponseHttp executerCommande(RequeteHttp& requete, const ContexteServe& contexte) {
  const std::string* jeton = requete.entete("x-korvan-jeton");
  // The token is checked before the name is looked up, so a caller without it gets the same 403
  // whether or not the command exists.
  if (jeton == nullptr || !egalTempsConstant(*jeton, contexte.jeton)) return refus(403, "Jeton d'accès invalide.");
  // repondreServe has already matched the prefix, so this substr stays in range; a path equal to
  // the prefix gives an empty name.
  const std::string nom = requete.chemin.substr(kPrefixeCommande.size());
  if (!contexte.commandes.contient(nom)) return refus(404, "Commande inconnue : " + nom);
  Json args = Json::object();
  if (!requete.corps.empty()) {
    std::optional<Json> lu;
    {
      // Moving the text into a local of this inner block frees it at the closing brace; left in
      // the request, it would live on while the command runs.
      const std::string corps = std::move(requete.corps);
      lu = lireJson(corps, kLimitesArgumentsPont);
    }
    // Bad arguments and failed commands answer 200 with "ok" false in the envelope. An empty body
    // is no error: the arguments stay an empty object.
    if (!lu) return refus(200, "Arguments invalides : JSON attendu");
    args = std::move(*lu);
  }
  auto resultat = contexte.commandes.appelerEnTexte(nom, args);
  if (!resultat) return refus(200, resultat.message());
  // Le résultat est déjà du JSON : il part entre les deux bouts de l'enveloppe, sans recopie.
  ReponseHttp r;
  r.typeContenu = std::string(kTypeJson);
  // For a result of 1000 the three pieces sent in order read {"ok":true,"resultat":1000}.
  r.corps = R"({"ok":true,"resultat":)";
  r.suite.push_back(std::make_shared<const std::string>(std::move(resultat.valeur())));
  r.suite.push_back(std::make_shared<const std::string>("}"));
  return r;
}

ReponseHttp reussite(const Json& resultat) { return reponseCommande(200, Json{{"ok", true}, {"resultat", resultat}}); }

bool jetonSession(const RequeteHttp& requete, const ContexteServe& contexte) {
  const std::string* jeton = requete.entete("x-korvan-jeton");
  return jeton != nullptr && egalTempsConstant(*jeton, contexte.jeton);
}

ReponseHttp echangerJeton(const RequeteHttp& requete, const ContexteServe& contexte) {
  const std::string* jeton = requete.entete("x-korvan-jeton");
  // With address tokens, consommer() removes the one presented, so repeating the request gives
  // 403, and the session token is not accepted in its place. Without them, the session token is
  // compared and can be exchanged again.
  const bool valide = jeton != nullptr && (contexte.jetonsAdresse != nullptr
                                               ? contexte.jetonsAdresse->consommer(*jeton)
                                               : egalTempsConstant(*jeton, contexte.jeton));
  if (!valide)
    return refus(403, "Cette adresse a déjà servi ou a expiré : rouvrez KORVAN Tavelor depuis son icône.");
  return reussite(Json{{"jeton", contexte.jeton}, {"presence", contexte.presence != nullptr}});
}

ReponseHttp tenirPresence(const RequeteHttp& requete, const ContexteServe& contexte) {
  // The check comes before tenir(), so a refused request does not count as a presence.
  if (!jetonSession(requete, contexte)) return refus(403, "Jeton d'accès invalide.");
  if (contexte.presence == nullptr) return refus(404, "Présence sans objet hors de la fenêtre de l'application.");
  return reussite(Json{{"suite", contexte.presence->tenir()}});
}

ReponseHttp ouvrirFenetreDemandee(const RequeteHttp& requete, const ContexteServe& contexte) {
  const std::string* cle = requete.entete("x-korvan-instance");
  // An empty key is refused before the comparison, since an empty header could otherwise match it.
  // The function is tested too: calling an empty std::function throws.
  if (contexte.cleInstance.empty() || !contexte.ouvrirFenetre || cle == nullptr ||
      !egalTempsConstant(*cle, contexte.cleInstance))
    return refus(403, "Accès refusé");
  contexte.ouvrirFenetre();
  return reussite(Json::object());
}

}  // namespace

OptionsServeurHttp optionsServeurServe() {
  OptionsServeurHttp options;
  options.limites.corpsMax = kCorpsMaxServe;
  // Lectures de 256 Kio (4 Kio par défaut) : 256 Mio arrivent en ≈ 1 000 tours du fil d'écoute
  // au lieu de 65 000. Le délai de la requête entière laisse le temps d'envoyer ce corps.
  options.limites.tailleLecture = 256u * 1024u;
  options.limites.delaiRequete = std::chrono::seconds(60);
  // Un corps entier de taille maximale, plus les têtes et petits corps des autres requêtes.
  options.octetsEnAttenteMax = kCorpsMaxServe + 16u * 1024u * 1024u;
  return options;
}

std::string jetonServe(const std::optional<std::string>& impose) {
  // An imposed but empty value counts as absent, so the session never runs with an empty token.
  if (impose && !impose->empty()) return *impose;
  return encoderHex(octetsAleatoires(32));
}

ReponseHttp repondreServe(RequeteHttp requete, const ContexteServe& contexte) {
  // The comparison is on exact text, port included: with port 4321, "localhost:4321" is refused
  // although it may lead to the same machine.
  const std::string hoteAttendu = "127.0.0.1:" + std::to_string(contexte.port);
  const std::string* hote = requete.entete("host");
  if (hote == nullptr || *hote != hoteAttendu) return texteFrancais(403, "Accès refusé");

  if (requete.chemin.starts_with(kPrefixeCommande)) {
    if (requete.methode == "POST") return executerCommande(requete, contexte);
    return texteFrancais(405, "Méthode non autorisée");
  }
  // The route functions share one signature, which lets the pairs form a single list. A path found
  // here with another method gets 405 and never reaches the resource lookup.
  for (const auto& [chemin, route] : {std::pair{kCheminEchangeJeton, &echangerJeton}, std::pair{kCheminPresence, &tenirPresence},
                                      std::pair{kCheminOuvrirFenetre, &ouvrirFenetreDemandee}}) {
    if (requete.chemin != chemin) continue;
    if (requete.methode != "POST") return texteFrancais(405, "Méthode non autorisée");
    return route(requete, contexte);
  }
  if (requete.methode != "GET" && requete.methode != "HEAD") return texteFrancais(405, "Méthode non autorisée");
  // No token is asked for here: the page has to load before it can exchange the one in its
  // address.
  auto ressource = contexte.ressource(requete.chemin);
  if (!ressource) return texteFrancais(404, "Ressource introuvable");
  ReponseHttp reponse;
  reponse.statut = 200;
  reponse.typeContenu = ressource->typeMedia;
  reponse.corps = std::move(ressource->octets);
  // A prefix test, because the media type may carry a suffix such as "; charset=utf-8".
  if (reponse.typeContenu.starts_with("text/html"))
    reponse.entetesSupplementaires.emplace_back("Content-Security-Policy", std::string(kPolitiqueContenu));
  return reponse;
}

std::string ServeurInterface::adresse(const std::string& jetonAdresse) const {
  // The token sits after "#": browsers do not send that part to the server, so the page must read
  // it and post it itself.
  return "http://127.0.0.1:" + std::to_string(contexte->port) + "/#jeton=" + jetonAdresse;
}

Resultat<ServeurInterface> lancerServeurInterface(ContexteServe contexte, std::uint16_t port) {
  // Le port est connu avant le premier fil de connexion : le contexte reste en lecture seule.
  auto ecoute = lierEcoute("127.0.0.1", port);
  if (!ecoute)
    return erreur(CodeErreur::Interne,
                  "Écoute impossible sur 127.0.0.1:" + std::to_string(port) + " : " + ecoute.message());
  auto portLie = portLocal(ecoute.valeur().get());
  if (!portLie) return erreur(CodeErreur::Interne, "Port d'écoute illisible : " + portLie.message());
  contexte.port = portLie.valeur();
  ServeurInterface lance;
  lance.contexte = std::make_shared<const ContexteServe>(std::move(contexte));
  // The handler holds its own shared_ptr to the context, but the context only refers to the
  // command table, which must outlive the server.
  auto serveur = ServeurHttp::demarrer(
      std::move(ecoute.valeur()),
      gestionnaireSimple([c = lance.contexte](RequeteHttp& r) { return repondreServe(std::move(r), *c); }),
      optionsServeurServe());
  if (!serveur) return erreur(CodeErreur::Interne, "Démarrage du serveur impossible : " + serveur.message());
  lance.serveur = std::move(serveur.valeur());
  return lance;
}

Resultat<void> executerModeServe(const TableCommandes& commandes, std::uint16_t port, const std::string& jeton,
                                 const std::function<void(const std::string&)>& quandPret) {
  preparerAttenteArret();
  // No address tokens are set here, so the printed address carries the session token itself.
  auto lance = lancerServeurInterface(ContexteServe{commandes, jeton, 0, &trouverRessource}, port);
  if (!lance) return lance.err();
  const std::string adresse = lance->adresse(jeton);
  std::printf("%s\n", adresse.c_str());
  // Output to a pipe is usually buffered: without the flush, a program waiting for this line might
  // not see it while the call below blocks.
  std::fflush(stdout);
  if (quandPret) quandPret(adresse);

  attendreDemandeArret();
  lance->serveur->arreter();
  return {};
}

}  // namespace korvan

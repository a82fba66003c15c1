// Cible libFuzzer : lecteur de requête HTTP puis aiguillage et API du serveur du réseau local.
// Chaque entrée part d'un état neuf (runtime sans socket, horloge fixe, sans fichier d'état),
// pour qu'un plantage se rejoue à l'identique. Le premier octet choisit la taille des lectures,
// pour que la fin de tête tombe à cheval sur deux lectures.
//
// Invariants vérifiés en plus des sanitizers : aucune empreinte ni aucun sel de compte ne sort
// autrement que par les routes prévues ; toute réponse d'API est du JSON ; la tête écrite est
// bien formée.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"
#include "host/lan/runtime_wifi.h"

namespace {

using namespace korvan;

constexpr std::int64_t kT0 = 1'780'000'000'000;
const std::string kJeton(64, 'f');        // session valide, rôle gestionnaire
const std::string kJetonLecteur(64, 'e');
const std::string kPin(64, 'a');
const std::string kMdp(64, 'b');
const std::string kSel(32, 'c');

const std::string& snapshot() {
  static const std::string texte = ecrireJson(Json{
      {"app_nom", "KORVAN Tavelor"},
      {"structure", {{"nomOrganisme", "Atelier"}}},
      {"comptes", Json::array({{{"id", "g"}, {"identifiant", "gestion"}, {"role", "gestionnaire"},
                                {"sel_hex", kSel}, {"pin_hash_hex", kPin}, {"mot_de_passe_hash_hex", kMdp},
                                {"actif", true}, {"premier_acces", false}},
                               {{"id", "l"}, {"identifiant", "lecteur"}, {"role", "lecteur"}, {"sel_hex", kSel},
                                {"pin_hash_hex", kPin}, {"actif", true}, {"premier_acces", true}}})},
      {"invitations", Json::array({{{"code", "123456"}, {"collaborateur_id", "g"}, {"statut", "active"},
                                    {"expire_le_ms", kT0 + 1000}}})},
      {"tables", {{"commandes", Json::array({{{"id", "r1"}, {"version_enregistrement", 3}}})}, {"autre", 5}}},
      {"tombstones", Json::array()},
  });
  return texte;
}

Json session(const std::string& jeton, const char* compte) {
  return Json{{"token", jeton},          {"compte_id", compte},       {"identifiant", compte},
              {"role", "gestionnaire"},  {"cree_le_ms", kT0},         {"derniere_activite_ms", kT0},
              {"expire_le_ms", kT0 + 86400000}, {"revoquee", false}};
}

[[noreturn]] void echec(const char* raison) {
  std::fprintf(stderr, "invariant rompu : %s\n", raison);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  const std::size_t morceau = donnees[0] == 0 ? 4096 : donnees[0];
  std::string_view reste(reinterpret_cast<const char*>(donnees + 1), taille - 1);

  LimitesHttp limites;
  const SourceOctets source = [&](char* tampon, std::size_t n) -> long {
    const std::size_t k = std::min({n, morceau, reste.size()});
    std::memcpy(tampon, reste.data(), k);
    reste.remove_prefix(k);
    return static_cast<long>(k);
  };
  const auto requete = lireRequete(source, limites);
  if (!requete) return 0;
  if (requete->corps.size() > requete->longueurContenu) echec("corps plus long que Content-Length");

  // Un seul runtime pour le processus ; son état est remis à l'état initial à chaque entrée.
  static HorlogeFixe horloge{kT0};
  static WifiRuntime runtime([] {
    OptionsWifi options;
    options.horloge = &horloge;
    options.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
    options.interfaces = [] { return std::vector<InterfaceReseau>{}; };
    options.ressources = [](std::string_view chemin) -> std::optional<RessourceDecompressee> {
      if (chemin == "/index.html") return RessourceDecompressee{"<html><head></head></html>", "text/html"};
      return std::nullopt;
    };
    options.dossierDist = "/nonexistent-korvan-fuzz";
    return options;
  }());
  static const EtatServeurWifi initial = [] {
    EtatServeurWifi e;
    appliquerSnapshot(e, *lireJson(snapshot()));
    e.sessions.push_back(session(kJeton, "g"));
    e.sessions.push_back(session(kJetonLecteur, "l"));
    return e;
  }();
  runtime.avecEtat([](EtatServeurWifi& e) {
    e = initial;
    return 0;
  });

  const ReponseHttp reponse = runtime.repondre(*requete);
  const std::string corps = reponse.corpsComplet();
  const std::string tete = teteReponse(reponse);
  if (tete.rfind("HTTP/1.1 ", 0) != 0 || tete.size() < 4 || tete.substr(tete.size() - 4) != "\r\n\r\n")
    echec("tête de réponse mal formée");
  // Un secret que la requête contient elle-même peut revenir en écho (fiche, chemin) : seuls
  // les secrets absents de la requête comptent.
  const auto fuite = [&](const std::string& secret) {
    return corps.find(secret) != std::string::npos && requete->corps.find(secret) == std::string::npos &&
           requete->cible.find(secret) == std::string::npos;
  };
  if (fuite(kPin) || fuite(kMdp)) echec("empreinte divulguée");
  const bool route_sel = requete->chemin == "/api/wifi/salt" || requete->chemin == "/api/wifi/rejoindre";
  if (!route_sel && fuite(kSel)) echec("sel divulgué hors des routes prévues");
  if (reponse.typeContenu == kTypeJson && !lireJson(corps)) echec("réponse d'API qui n'est pas du JSON");
  switch (reponse.statut) {
    case 200: case 204: case 400: case 401: case 403: case 404: case 405: case 409: case 429: break;
    default: echec("statut inattendu");
  }
  // Le tirage ne perd rien : chaque changement accepté y est une seule fois.
  const Json tirage = runtime.tirerMutations();
  if (tirage["mutations"].size() > 1) echec("plus d'un changement pour une requête");
  return 0;
}

// Aides des tests du serveur du réseau local : un WifiRuntime réel écoutant sur 127.0.0.1
// (port choisi par le système), horloge fixe, dossiers temporaires, et un client qui parle
// l'API en JSON. Tests seulement.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/commun/aleatoire.h"
#include "host/http/client_essai.h"
#include "host/lan/runtime_wifi.h"

namespace korvan::essai {

// Dossier temporaire effacé à la destruction.
class DossierTemporaire {
 public:
  DossierTemporaire() : chemin_(std::filesystem::temp_directory_path() / ("korvan-lan-" + uuidV4())) {
    std::filesystem::create_directories(chemin_);
  }
  ~DossierTemporaire() {
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const std::filesystem::path& chemin() const { return chemin_; }
  void ecrire(const std::string& relatif, const std::string& contenu) const {
    const auto p = chemin_ / relatif;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contenu;
  }

 private:
  std::filesystem::path chemin_;
};

struct ReponseApi {
  int statut = 0;
  std::string type;
  std::string corps;
  Json json;  // null si le corps n'est pas du JSON
};

inline ReponseApi appelerApi(std::uint16_t port, const std::string& methode, const std::string& cible,
                             const std::string& corps = {}, const std::string& jeton = {}) {
  std::vector<std::pair<std::string, std::string>> entetes;
  if (!jeton.empty()) entetes.emplace_back("Authorization", "Bearer " + jeton);
  // Une réponse lente reste une réponse : sous une machine chargée (sanitizers), lire et
  // refuser un corps de 4 Mio passait les 5 s du client par défaut.
  OptionsEnvoi envoi;
  envoi.delai = std::chrono::seconds(60);
  const auto brut = echanger(port, requete(methode, cible, corps, entetes), envoi);
  ReponseApi r;
  if (const auto lue = analyserReponse(brut)) {
    r.statut = lue->statut;
    if (const auto* t = lue->entete("Content-Type")) r.type = *t;
    r.corps = lue->corps;
    if (auto j = lireJson(r.corps)) r.json = std::move(*j);
  }
  return r;
}

// Options d'un runtime de test : écoute sur 127.0.0.1 et port du système (jamais 47820 :
// d'autres suites peuvent l'occuper), pas de ressource intégrée sauf celles fournies.
inline OptionsWifi optionsEssai(Horloge& horloge, const DossierTemporaire& donnees,
                                std::map<std::string, RessourceDecompressee> ressources = {},
                                std::filesystem::path dist = "/nonexistent-korvan-dist") {
  OptionsWifi o;
  o.horloge = &horloge;
  o.donneesLocales = [p = donnees.chemin()] { return std::optional(p); };
  o.interfaces = [] { return std::vector<InterfaceReseau>{}; };
  o.ressources = [r = std::move(ressources)](std::string_view chemin) -> std::optional<RessourceDecompressee> {
    const auto it = r.find(std::string(chemin));
    if (it == r.end()) return std::nullopt;
    return it->second;
  };
  o.dossierDist = std::move(dist);
  o.adresseEcoute = "127.0.0.1";
  o.lier = [](std::string_view ip, std::uint16_t) { return lierEcoute(ip, 0); };
  // Délais HTTP ordinaires : une demi-seconde de silence, qu'un client retardé dépasse sur une
  // machine chargée, fermait des requêtes justes sans réponse.
  return o;
}

}  // namespace korvan::essai

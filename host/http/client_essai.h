// Client HTTP de test : un vrai socket vers 127.0.0.1, des octets envoyés tels quels, tout
// ce qui revient jusqu'à la fermeture. Sert aux tests de la couche HTTP et du serveur du
// réseau local ; jamais lié au programme. Sans état partagé.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plateforme/reseau.h"

namespace korvan::essai {

struct OptionsEnvoi {
  bool fermerEcriture = true;  // shutdown(SHUT_WR) après l'envoi
  std::chrono::milliseconds delai{5000};
};

// Envoie `octets` puis lit jusqu'à la fermeture du serveur (ou le délai). Un RST compte
// comme une fermeture. Vide : aucune réponse.
std::string echanger(std::uint16_t port, std::string_view octets, OptionsEnvoi options = {});

struct ReponseLue {
  int statut = 0;
  std::string raison;
  std::vector<std::pair<std::string, std::string>> entetes;  // tels que reçus
  std::string corps;
  const std::string* entete(std::string_view nom) const;     // comparaison sans casse
};

// Analyse une réponse complète ; rien si la tête est absente ou tronquée.
std::optional<ReponseLue> analyserReponse(std::string_view octets);

// Requête complète : méthode, cible, en-têtes supplémentaires, corps (Content-Length posé
// quand le corps n'est pas vide ou quand `avecLongueur` est vrai).
std::string requete(std::string_view methode, std::string_view cible, std::string_view corps = {},
                    const std::vector<std::pair<std::string, std::string>>& entetes = {},
                    bool avecLongueur = false);

// Connecteur brut pour les tests qui dosent l'envoi eux-mêmes (connexions lentes).
class ConnexionEssai {
 public:
  explicit ConnexionEssai(std::uint16_t port);
  ~ConnexionEssai();
  ConnexionEssai(const ConnexionEssai&) = delete;
  ConnexionEssai& operator=(const ConnexionEssai&) = delete;
  bool connectee() const { return fd_ != kPriseAucune; }
  bool envoyer(std::string_view octets);
  void fermerEcriture();
  std::string lireTout(std::chrono::milliseconds delai);
  // Après lireTout : vrai si la lecture a fini sur une fermeture du serveur (FIN ou RST),
  // faux si c'est le délai du client qui l'a arrêtée.
  bool fermeeParServeur() const { return fermee_par_serveur_; }

 private:
  Prise fd_ = kPriseAucune;
  bool fermee_par_serveur_ = false;
};

}  // namespace korvan::essai

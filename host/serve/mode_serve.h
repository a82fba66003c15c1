// Mode « serve » : l'interface intégrée et le pont de commandes servis en HTTP sur
// 127.0.0.1 seulement, pour un navigateur du même poste (tests de bout en bout, poste sans
// affichage). Toute commande exige l'en-tête X-Korvan-Jeton ; l'en-tête Host doit nommer
// l'adresse de boucle locale écoutée (parade au rebond DNS).
// repondreServe() est pure et appelée simultanément par les fils de connexion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"
#include "host/bridge/table_commandes.h"
#include "host/http/reponse.h"
#include "host/http/serveur.h"
#include "host/http/requete.h"
#include "host/ressources/ressources.h"
#include "host/serve/jetons_adresse.h"
#include "host/serve/presence_fenetre.h"

namespace korvan {

inline constexpr std::string_view kPrefixeCommande = "/__korvan/commande/";
// Échange du jeton de l'adresse contre celui de la session (en-tête X-Korvan-Jeton).
inline constexpr std::string_view kCheminEchangeJeton = "/__korvan/jeton";
// Présence de la fenêtre (jeton de session), tenue par le cœur puis rendue.
inline constexpr std::string_view kCheminPresence = "/__korvan/presence";
// Demande d'une seconde instance du programme : ouvrir une fenêtre (en-tête X-Korvan-Instance).
inline constexpr std::string_view kCheminOuvrirFenetre = "/__korvan/instance/fenetre";

// Corps d'une commande : la boucle locale, gardée par le jeton, porte le texte entier d'une
// sauvegarde à restaurer (≈ 9 octets de fichier par octet de données). L'API du réseau local,
// elle, garde ses 4 Mio.
inline constexpr std::size_t kCorpsMaxServe = 256u * 1024u * 1024u;

// Options du serveur HTTP du mode « serve » : corps jusqu'à kCorpsMaxServe.
OptionsServeurHttp optionsServeurServe();


struct ContexteServe {
  const TableCommandes& commandes;
  std::string jeton;  // jeton de session : exigé par chaque commande
  std::uint16_t port = 0;
  RechercheRessource ressource;
  // Fenêtre de l'application : l'adresse porte un jeton à usage unique, échangé contre `jeton`.
  // Absent (mode « serve ») : l'adresse imprimée porte `jeton` lui-même, réutilisable.
  JetonsAdresse* jetonsAdresse = nullptr;
  // Fenêtre de l'application : présence de la page. Absente : la page n'en tient pas.
  PresenceFenetre* presence = nullptr;
  // Clé du fichier d'instance et ouverture d'une fenêtre à la demande d'une seconde instance ;
  // clé vide : route refusée.
  std::string cleInstance{};
  std::function<void()> ouvrirFenetre{};
};

ReponseHttp repondreServe(RequeteHttp requete, const ContexteServe& contexte);

// Jeton de KORVAN_JETON s'il est posé, sinon 32 octets aléatoires en hexadécimal.
std::string jetonServe(const std::optional<std::string>& impose);

// Serveur de l'interface en marche : le contexte, en lecture seule une fois le port connu.
struct ServeurInterface {
  std::shared_ptr<const ContexteServe> contexte;
  std::unique_ptr<ServeurHttp> serveur;
  std::string adresse(const std::string& jetonAdresse) const;
};

// Lie 127.0.0.1:<port> (0 : choix du système) et sert `contexte` (son port est rempli).
// Erreur : écoute impossible (texte du système), en français.
Resultat<ServeurInterface> lancerServeurInterface(ContexteServe contexte, std::uint16_t port);

// Lie 127.0.0.1:<port> (0 : choix du système), écrit la ligne d'adresse sur la sortie
// standard (puis la passe à `quandPret` s'il est donné : ouverture dans le navigateur), puis
// sert jusqu'à la demande d'arrêt (SIGINT, SIGTERM, Ctrl+C). Erreur : écoute impossible.
Resultat<void> executerModeServe(const TableCommandes& commandes, std::uint16_t port, const std::string& jeton,
                                 const std::function<void(const std::string&)>& quandPret = {});

}  // namespace korvan

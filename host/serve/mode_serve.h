// Mode « serve » : l'interface intégrée et le pont de commandes servis en HTTP sur
// 127.0.0.1 seulement, pour un navigateur du même poste (tests de bout en bout, poste sans
// affichage). Toute commande exige l'en-tête X-Korvan-Jeton ; l'en-tête Host doit nommer
// l'adresse de boucle locale écoutée (parade au rebond DNS).
// repondreServe() est pure et appelée simultanément par les fils de connexion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"
#include "host/bridge/table_commandes.h"
#include "host/http/reponse.h"
#include "host/http/serveur.h"
#include "host/http/requete.h"
#include "host/ressources/ressources.h"

namespace korvan {

inline constexpr std::string_view kPrefixeCommande = "/__korvan/commande/";

// Corps d'une commande : la boucle locale, gardée par le jeton, porte le texte entier d'une
// sauvegarde à restaurer (≈ 9 octets de fichier par octet de données). L'API du réseau local,
// elle, garde ses 4 Mio.
inline constexpr std::size_t kCorpsMaxServe = 256u * 1024u * 1024u;

// Options du serveur HTTP du mode « serve » : corps jusqu'à kCorpsMaxServe.
OptionsServeurHttp optionsServeurServe();


struct ContexteServe {
  const TableCommandes& commandes;
  std::string jeton;
  std::uint16_t port = 0;
  RechercheRessource ressource;
};

ReponseHttp repondreServe(const RequeteHttp& requete, const ContexteServe& contexte);

// Jeton de KORVAN_JETON s'il est posé, sinon 32 octets aléatoires en hexadécimal.
std::string jetonServe(const std::optional<std::string>& impose);

// Lie 127.0.0.1:<port> (0 : choix du système), écrit la ligne d'adresse sur la sortie
// standard (puis la passe à `quandPret` s'il est donné : ouverture dans le navigateur), puis
// sert jusqu'à la demande d'arrêt (SIGINT, SIGTERM, Ctrl+C). Erreur : écoute impossible.
Resultat<void> executerModeServe(const TableCommandes& commandes, std::uint16_t port, const std::string& jeton,
                                 const std::function<void(const std::string&)>& quandPret = {});

}  // namespace korvan

// Fichiers de l'interface servis aux appareils des collaborateurs (GET et HEAD hors API) :
// ressources intégrées d'abord, puis le dossier « ../dist » relatif au dossier de travail ;
// la page d'entrée reçoit le marqueur « korvan-wifi-host ». Servi sans le verrou du runtime.
// Fonctions sûres entre fils si la recherche de ressources l'est.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/http/reponse.h"
#include "host/http/requete.h"
#include "host/ressources/ressources.h"

namespace korvan {

// Recherche d'une ressource intégrée par chemin absolu (« /assets/app.js ») ; même alias que
// host/ressources/ressources.h (une redéclaration identique est permise).
using RechercheRessource = std::function<std::optional<RessourceDecompressee>(std::string_view chemin)>;

inline constexpr std::string_view kMarqueurHoteWifi = R"(<meta name="korvan-wifi-host" content="1" />)";

// Réponse pour un chemin déjà décodé.
ReponseHttp servirFichierStatique(std::string_view chemin, const RechercheRessource& ressources,
                                  const std::filesystem::path& dossier_dist);

// Cache d'une réponse statique réussie : une étiquette (ETag) tirée de ses octets ; les
// ressources nommées d'après leur contenu (sous « /assets/ ») se gardent un an sans
// revalidation (immutable), tout le reste (page d'entrée comprise) se revalide à chaque
// chargement (no-cache) et reçoit 304 sans corps quand If-None-Match nomme son étiquette.
// Renvoie l'étiquette (vide si la réponse n'est pas un succès).
std::string preparerCacheStatique(ReponseHttp& reponse, std::string_view chemin, const RequeteHttp& requete);

// Type d'un fichier lu dans le dossier de l'interface, d'après sa fin (sans égard à la casse).
std::string_view typeMediaFichier(std::string_view nom);

// Page d'entrée marquée : « </head> » précédé du marqueur, ou le marqueur en tête de page.
std::string marquerPage(std::string_view octets);

}  // namespace korvan

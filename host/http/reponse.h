// Réponse HTTP/1.1 construite entière en mémoire et envoyée avec sa longueur exacte :
// ni découpage en morceaux, ni maintien de connexion. La tête est toujours
//   HTTP/1.1 <code> <raison> / Content-Type / Content-Length / Cache-Control (no-store sauf
//   choix contraire) / Connection: close
// puis, seulement si le propriétaire du serveur en ajoute, ses en-têtes supplémentaires.
// Type valeur ; ecrireReponse() n'écrit que sur le descripteur reçu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "host/plateforme/reseau.h"

namespace korvan {

inline constexpr std::string_view kTypeJson = "application/json; charset=utf-8";
inline constexpr std::string_view kTypeTexte = "text/plain";
inline constexpr std::string_view kTypeHtml = "text/html; charset=utf-8";

struct ReponseHttp {
  int statut = 200;
  std::string typeContenu{kTypeTexte};
  std::string corps;
  // Valeur de Cache-Control ; un texte avec CR ou LF redevient « no-store ».
  std::string cacheControl{"no-store"};
  // Ajoutés après « Connection: close », dans l'ordre. Un nom ou une valeur contenant
  // CR ou LF est écarté plutôt que d'ouvrir une injection d'en-tête.
  std::vector<std::pair<std::string, std::string>> entetesSupplementaires;
  // Morceaux immuables envoyés après `corps`, sans recopie : un grand texte partagé (le miroir
  // du réseau local) part tel quel de plusieurs connexions à la fois.
  std::vector<std::shared_ptr<const std::string>> suite;

  std::size_t tailleCorps() const noexcept;
  std::string corpsComplet() const;  // corps puis suite, recopiés (tests, fuzz)

  static ReponseHttp json(int statut, const Json& valeur);
  static ReponseHttp texte(int statut, std::string corps);
};

// 200 OK, 204 No Content, 304 Not Modified, 400 Bad Request, 401 Unauthorized, 403 Forbidden, 404 Not Found,
// 405 Method Not Allowed, 409 Conflict, 429 Too Many Requests ; tout autre code :
// Internal Server Error.
std::string_view phraseRaison(int statut) noexcept;

// Octets exacts de la tête, ligne vide finale comprise.
std::string teteReponse(const ReponseHttp& reponse);

// Écrit la tête puis le corps en entier (délai d'écriture déjà posé sur le socket).
// Échec : le pair a fermé, ou le délai est dépassé.
Resultat<void> ecrireReponse(Prise fd, const ReponseHttp& reponse);

}  // namespace korvan

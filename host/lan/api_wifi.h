// Routes du serveur du réseau local : aiguillage, authentification par jeton porteur, et
// l'API JSON sous « /api/wifi/ » (info, sel, rejoindre, login, snapshot, mutate, logout).
// Les corps sont lus et analysés avant le verrou (lireCorpsApiWifi) ; traiterApiWifi s'exécute
// verrou du WifiRuntime tenu et ne fait aucune E/S : l'écriture du fichier d'état et le
// journal qu'elle décide sont rendus dans la réponse préparée, faits une fois le verrou rendu.
// Les fichiers statiques sont ailleurs (fichiers_statiques.h), sans verrou.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"
#include "host/lan/etat_wifi.h"

namespace korvan {

// Écriture du fichier d'état décidée sous le verrou, faite après : le contenu est pris à
// l'instant de la décision ; le numéro, croissant, empêche un contenu plus ancien d'écraser
// un plus récent quand deux écritures se croisent.
struct EcritureEtatWifi {
  std::filesystem::path chemin;
  Json contenu;
  std::uint64_t numero = 0;
};

// Ce que les routes demandent au runtime qui les appelle.
class ContexteApiWifi {
 public:
  virtual ~ContexteApiWifi() = default;
  virtual std::uint64_t maintenantMs() const = 0;
  virtual std::string maintenantIso() const = 0;
  // Instantané du fichier d'état (sessions vivantes, op ids, révision) à écrire hors verrou ;
  // rien quand il n'y a pas de fichier d'état.
  virtual std::optional<EcritureEtatWifi> instantaneEtat(const EtatServeurWifi& etat) = 0;
  virtual std::string nouveauJeton(std::uint64_t maintenant_ms) = 0;
};

// Corps JSON d'une route POST trop imbriqué ou trop grand (bornes kLimitesRequete de json.h).
inline constexpr std::string_view kMessageCorpsTropLourd =
    "Requête refusée : contenu JSON trop imbriqué ou trop volumineux.";

// Corps d'une route POST, analysé hors verrou : un texte qui n'est pas du JSON compte comme un
// objet vide ; un JSON qui dépasse les bornes est refusé (400, message ci-dessus).
Resultat<Json> lireCorpsApiWifi(std::string_view corps);

enum class RouteWifi {
  Options,
  Info,
  Sel,
  Rejoindre,
  Connexion,
  Snapshot,
  Mutation,
  Deconnexion,
  Document,        // POST /api/wifi/document, seulement quand le programme fournit le rendu
  Relance,         // POST /api/wifi/relance, seulement quand le programme fournit le journal
  Relances,        // GET /api/wifi/relances, de même
  Statique,        // GET ou HEAD hors des routes ci-dessus
  MethodeRefusee,  // 405
};

// Méthodes comparées avec leur casse, chemins exactement (déjà décodés).
RouteWifi routerRequeteWifi(std::string_view methode, std::string_view chemin, bool avec_document,
                            bool avec_relances = false);

// Réponse décidée sous le verrou. Pour le snapshot, le miroir n'est pas recopié : on garde
// ses textes partagés (immuables), joints à la réponse comme morceaux envoyés tels quels.
struct ReponseWifiPreparee {
  ReponseHttp reponse;
  std::shared_ptr<const std::string> tables;      // non nuls : corps à compléter
  std::shared_ptr<const std::string> tombstones;
  // Texte des tables pas encore prêt : ses morceaux, pris sous le verrou, écrits par
  // assembler() hors du verrou (puis gardés par l'appelant, garderTextes).
  std::optional<EtatServeurWifi::InstantaneTables> instantane;
  std::optional<EcritureEtatWifi> ecriture;       // fichier d'état à écrire hors verrou
  std::string journal;                            // ligne pour stderr, hors verrou ; vide : rien
  ReponseHttp assembler() &&;
};

// Traite une route de l'API (Info à Deconnexion), `corps` déjà analysé (lireCorpsApiWifi ;
// ignoré par les routes sans corps). `adresse_client` : l'adresse du pair, pour freiner les
// essais de PIN ; vide quand inconnue (seul l'identifiant compte alors). Document, Relance,
// Relances, Statique, Options et MethodeRefusee ne passent pas par ici.
ReponseWifiPreparee traiterApiWifi(RouteWifi route, const RequeteHttp& requete, const Json& corps,
                                   std::string_view adresse_client, EtatServeurWifi& etat, ContexteApiWifi& contexte);

// Authentifie un jeton porteur à l'instant t. Succès : copie du compte de la session (dont
// l'activité est remise à t). Échec : le message à renvoyer avec 401 ; la session est marquée
// révoquée dans les cas que la règle prévoit, et les autres sessions mortes sont retirées (la
// session refusée reste, marquée, pour garder son message à la requête suivante).
struct Authentification {
  std::optional<Json> compte;
  std::string erreur;
};
Authentification authentifier(EtatServeurWifi& etat, std::string_view jeton, std::uint64_t t);

// Copie d'un compte sans sel_hex, pin_hash_hex ni mot_de_passe_hash_hex.
Json vuePubliqueCompte(const Json& compte);

// Réponse d'API {"ok": false, "erreur": message}.
ReponseHttp refusApi(int statut, std::string_view message);

}  // namespace korvan

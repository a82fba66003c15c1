// Routes du serveur du réseau local : aiguillage, authentification par jeton porteur, et
// l'API JSON sous « /api/wifi/ » (info, sel, rejoindre, login, snapshot, mutate, logout).
// Les fonctions de l'API s'exécutent verrou du WifiRuntime tenu ; elles ne font ni E/S
// réseau ni attente. Les fichiers statiques sont ailleurs (fichiers_statiques.h), sans verrou.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"
#include "host/lan/etat_wifi.h"

namespace korvan {

// Ce que les routes demandent au runtime qui les appelle.
class ContexteApiWifi {
 public:
  virtual ~ContexteApiWifi() = default;
  virtual std::uint64_t maintenantMs() const = 0;
  virtual std::string maintenantIso() const = 0;
  // Écrit le fichier d'état (sessions, op ids, révision) ; n'échoue jamais visiblement.
  virtual void enregistrerEtatWifi(const EtatServeurWifi& etat) = 0;
  virtual std::string nouveauJeton(std::uint64_t maintenant_ms) = 0;
};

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
  Statique,        // GET ou HEAD hors des routes ci-dessus
  MethodeRefusee,  // 405
};

// Méthodes comparées avec leur casse, chemins exactement (déjà décodés).
RouteWifi routerRequeteWifi(std::string_view methode, std::string_view chemin, bool avec_document);

// Réponse décidée sous le verrou. Pour le snapshot, le miroir n'est pas recopié : on garde
// ses textes partagés (immuables), joints à la réponse comme morceaux envoyés tels quels.
struct ReponseWifiPreparee {
  ReponseHttp reponse;
  std::shared_ptr<const std::string> tables;      // non nuls : corps à compléter
  std::shared_ptr<const std::string> tombstones;
  ReponseHttp assembler() &&;
};

// Traite une route de l'API (Info à Deconnexion). Document, Statique, Options et
// MethodeRefusee ne passent pas par ici.
ReponseWifiPreparee traiterApiWifi(RouteWifi route, const RequeteHttp& requete, EtatServeurWifi& etat,
                                   ContexteApiWifi& contexte);

// Authentifie un jeton porteur à l'instant t. Succès : copie du compte de la session (dont
// l'activité est remise à t). Échec : le message à renvoyer avec 401 ; la session est marquée
// révoquée dans les cas que la règle prévoit.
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

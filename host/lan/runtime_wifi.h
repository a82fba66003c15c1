// WifiRuntime : le serveur du réseau local dans l'hôte. Un drapeau de marche atomique et
// l'état EtatServeurWifi sous un seul verrou, partagés par les commandes du pont, le fil
// d'écoute (qui lit toutes les requêtes sans bloquer, 10 s au plus par requête entière) et les
// fils de travail (au plus 64, chacun sur une requête complète ; voir host/http).
//
// Verrou : chaque commande le tient pour tout son travail ; une requête d'API le prend une
// fois la requête entièrement lue et son corps analysé, et le rend dès sa réponse décidée.
// L'écriture sur le socket se fait ensuite, verrou rendu : la réponse est déjà fixée, l'écrire
// plus tard ne change aucun résultat, et un client lent ne bloque plus les autres pendant le
// délai d'écriture. Le fichier d'état aussi : son contenu est pris sous le verrou, écrit après,
// sous un second verrou qui range les écritures par numéro (un contenu plus ancien qu'un autre
// déjà écrit est abandonné). Les fichiers statiques sont servis sans le verrou.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/team/serveur_equipe.h"
#include "host/http/compression.h"
#include "host/http/serveur.h"
#include "host/lan/adresse_locale.h"
#include "host/lan/api_wifi.h"
#include "host/lan/etat_wifi.h"
#include "host/lan/fichiers_statiques.h"
#include "host/lan/relance_wifi.h"

namespace korvan {

class Plateforme;

inline constexpr std::uint16_t kPortWifiDefaut = 47820;
// Snapshot poussé par le bureau : toute la base, construite par le cœur depuis le magasin
// (jamais un texte venu de la page ni du réseau). Aucune borne de taille : elle doit tenir tout
// ce que le magasin accepte, sinon quelques fiches à la borne suffiraient à bloquer chaque
// poussée. Chaque fiche est bornée à l'entrée (core/store/taille_fiche.h), bien sous la
// profondeur et le nombre de membres gardés ici.
inline constexpr LimitesJson kLimitesSnapshotWifi{std::numeric_limits<std::size_t>::max(), 64, 10000};

// Rendu d'un document pour un appareil collaborateur (POST /api/wifi/document) : reçoit la
// copie du compte authentifié et la requête ; appelé hors verrou.
using RenduDocumentWifi = std::function<ReponseHttp(const Json& compte, const RequeteHttp& requete)>;

struct OptionsWifi {
  Horloge* horloge = nullptr;  // défaut : horlogeSysteme()
  // Dossier des données locales de la plate-forme ; le fichier d'état est rangé dessous.
  // nullopt : pas de fichier d'état. Défaut : dossierDonneesLocales(plateformeSysteme()).
  std::function<std::optional<std::filesystem::path>()> donneesLocales;
  std::function<std::vector<InterfaceReseau>()> interfaces;  // défaut : listerInterfaces
  RechercheRessource ressources;                              // défaut : aucune ressource intégrée
  std::filesystem::path dossierDist = "../dist";
  std::string adresseEcoute = "0.0.0.0";                      // les tests écoutent sur 127.0.0.1
  // Adresse annoncée imposée (KORVAN_ADRESSE_LAN, pour les essais sur 127.0.0.1) ; vide : la
  // première adresse utilisable des interfaces. L'écoute n'en dépend pas.
  std::string adresseAnnoncee;
  // Ouverture d'une écoute (remplaçable pour éprouver le choix du port).
  std::function<Resultat<Descripteur>(std::string_view ip, std::uint16_t port)> lier;
  // Délais (10 s par requête entière), 64 fils de travail, 256 connexions en attente et
  // 256 Mio retenus au plus, sondage de 30 ms.
  OptionsServeurHttp http;
  RenduDocumentWifi document;  // absent : la route n'existe pas
  // Journal des relances du poste (POST /api/wifi/relance, GET /api/wifi/relances), appelé hors
  // verrou ; absent : les routes n'existent pas.
  JournalRelancesWifi relances;
  // Essais : appelé hors du verrou juste avant d'écrire le texte entier du miroir.
  std::function<void()> avantEcritureMiroir;
};

class WifiRuntime final : public ServeurEquipe, private ContexteApiWifi {
 public:
  explicit WifiRuntime(OptionsWifi options = {});
  // Arrête le serveur et attend ses fils (connexions en cours servies jusqu'au bout).
  ~WifiRuntime() override;
  WifiRuntime(const WifiRuntime&) = delete;
  WifiRuntime& operator=(const WifiRuntime&) = delete;

  // Les six commandes. Les résultats sont des objets JSON ; le pont les rend en texte.
  Resultat<Json> demarrer(std::uint16_t port, std::string_view snapshot_json) override;
  void arreter() override;
  Json etat() override;
  Resultat<Json> majSnapshot(std::string_view snapshot_json) override;
  Resultat<Json> majDelta(const Json& delta) override;
  Json tirerMutations() override;
  void revoquerSession(std::string_view jeton) override;

  bool actif() const noexcept override { return actif_.load(); }

  // L'adresse que le serveur annoncerait s'il démarrait maintenant (liens d'invitation créés
  // serveur arrêté) ; lit seulement la liste des interfaces.
  std::string adresseLocale() const;

  // Gestionnaire d'une connexion (appelé par le serveur HTTP, sur le fil de la connexion).
  void servir(const RequeteHttp& requete, EcrivainReponse& ecrivain);
  // Même traitement, la réponse rendue au lieu d'être écrite (cible de fuzz, tests).
  ReponseHttp repondre(const RequeteHttp& requete);

  std::uint64_t maintenantMs() const override;
  std::string maintenantIso() const override;

  // Accès à l'état sous le verrou (tests, banc de charge). `f` a pu changer le miroir à la
  // main : ses textes et son index sont refaits à la demande.
  template <class F>
  auto avecEtat(F&& f) {
    std::lock_guard verrou(m_);
    struct Relire {
      EtatServeurWifi& e;
      ~Relire() { e.miroirModifie(); }
    } relire{etat_};
    return f(etat_);
  }

 private:
  std::optional<EcritureEtatWifi> instantaneEtat(const EtatServeurWifi& etat) override;
  std::string nouveauJeton(std::uint64_t maintenant_ms) override;
  std::optional<std::filesystem::path> cheminFichierEtat(const EtatServeurWifi& etat) const;
  Resultat<Descripteur> choisirPort(std::uint16_t port);
  // Écrit un instantané pris sous m_, m_ rendu ; abandonné si un plus récent est déjà écrit.
  void ecrireEtat(const std::optional<EcritureEtatWifi>& ecriture);

  OptionsWifi options_;
  Horloge& horloge_;
  std::atomic<bool> actif_{false};
  std::mutex m_;  // protège etat_ et numeroPris_
  EtatServeurWifi etat_;
  std::uint64_t numeroPris_ = 0;  // dernier instantané du fichier d'état pris

  // Ordre : fichier_ avant m_, jamais l'inverse (demarrer lit le fichier en tenant les deux).
  std::mutex fichier_;  // protège numeroEcrit_ et le fichier d'état
  std::uint64_t numeroEcrit_ = 0;  // dernier instantané écrit (ou abandonné en échec)

  CacheGzip gzipStatiques_;  // ressources de l'interface compressées, par étiquette
  std::mutex rendus_;                        // protège rendusEnCours_
  std::set<std::string> rendusEnCours_;      // jetons dont un document est en cours de rendu

  std::mutex controle_;  // sérialise demarrer/arreter (ouverture et arrêt des écoutes)
  std::unique_ptr<ServeurHttp> serveur_;
  std::vector<std::unique_ptr<ServeurHttp>> anciens_;  // arrêt demandé, fils pas encore finis
};

// Choix du port : le port de la dernière écoute s'il est connu et libre (l'adresse des
// téléphones reste la même d'un lancement à l'autre), sinon `port` (0 = 47820) puis les
// suivants, 10 essais au plus sans dépasser 65535, enfin un port choisi par le système.
// Échec : description du dernier refus.
Resultat<Descripteur> ouvrirEcouteWifi(std::string_view ip, std::uint16_t port,
                                       const std::function<Resultat<Descripteur>(std::string_view, std::uint16_t)>& lier,
                                       std::optional<std::uint16_t> prefere = std::nullopt);

}  // namespace korvan

#include "host/lan/runtime_wifi.h"

#include <algorithm>
#include <cstdio>

#include "host/lan/jeton_session.h"
#include "host/plateforme/plateforme.h"

namespace korvan {
namespace {

bool avecCorpsJson(RouteWifi route) {
  return route == RouteWifi::Rejoindre || route == RouteWifi::Connexion || route == RouteWifi::Mutation;
}

}  // namespace

Resultat<Descripteur> ouvrirEcouteWifi(std::string_view ip, std::uint16_t port,
                                       const std::function<Resultat<Descripteur>(std::string_view, std::uint16_t)>& lier,
                                       std::optional<std::uint16_t> prefere) {
  if (prefere && *prefere != 0) {
    auto ecoute = lier(ip, *prefere);
    if (ecoute) return ecoute;
  }
  const std::uint32_t premier = port == 0 ? kPortWifiDefaut : port;
  const std::uint32_t borne = std::min<std::uint32_t>(premier + 10, 65535);
  for (std::uint32_t i = premier; i < borne; ++i) {
    auto ecoute = lier(ip, static_cast<std::uint16_t>(i));
    if (ecoute) return ecoute;
  }
  // Tous occupés : le système choisit un port libre.
  return lier(ip, 0);
}

WifiRuntime::WifiRuntime(OptionsWifi options)
    : options_(std::move(options)), horloge_(options_.horloge ? *options_.horloge : horlogeSysteme()) {
  if (!options_.donneesLocales)
    options_.donneesLocales = [] { return std::optional(dossierDonneesLocales(plateformeSysteme())); };
  if (!options_.interfaces) options_.interfaces = listerInterfaces;
  if (!options_.lier) options_.lier = lierEcoute;
}

WifiRuntime::~WifiRuntime() {
  std::lock_guard controle(controle_);
  actif_.store(false);
  if (serveur_) serveur_->arreter();
  for (auto& ancien : anciens_) ancien->arreter();
}

std::uint64_t WifiRuntime::maintenantMs() const {
  const std::int64_t ms = horloge_.maintenantMs();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

std::string WifiRuntime::maintenantIso() const { return isoDepuisMs(static_cast<std::int64_t>(maintenantMs())); }

std::optional<std::filesystem::path> WifiRuntime::cheminFichierEtat(const EtatServeurWifi& etat) const {
  const auto dossier = options_.donneesLocales();
  if (!dossier || dossier->empty()) return std::nullopt;
  return cheminFichierEtatWifi(*dossier, etat.identifiant_paquet);
}

std::optional<EcritureEtatWifi> WifiRuntime::instantaneEtat(const EtatServeurWifi& etat) {
  auto chemin = cheminFichierEtat(etat);
  if (!chemin) return std::nullopt;
  return EcritureEtatWifi{std::move(*chemin), contenuFichierEtat(etat, maintenantMs()), ++numeroPris_};
}

void WifiRuntime::ecrireEtat(const std::optional<EcritureEtatWifi>& ecriture) {
  if (!ecriture) return;
  std::lock_guard verrou(fichier_);
  if (ecriture->numero <= numeroEcrit_) return;  // un état plus récent est déjà sur le disque
  ecrireFichierEtatWifi(ecriture->chemin, ecriture->contenu);
  numeroEcrit_ = ecriture->numero;
}

std::string WifiRuntime::nouveauJeton(std::uint64_t maintenant_ms) { return nouveauJetonSession(maintenant_ms); }

Resultat<Json> WifiRuntime::demarrer(std::uint16_t port, std::string_view snapshot_json) {
  std::lock_guard controle(controle_);
  // Un snapshot illisible n'empêche pas le démarrage : le serveur part de l'état qu'il a.
  if (auto snapshot = lireJson(snapshot_json, kLimitesSnapshotWifi)) {
    auto textes = preparerTextesMiroir(*snapshot);
    // Le verrou du fichier d'abord : aucune écriture ne change le fichier pendant sa lecture.
    std::lock_guard fichier(fichier_);
    std::optional<std::filesystem::path> chemin;
    {
      std::lock_guard verrou(m_);
      appliquerSnapshot(etat_, std::move(*snapshot), std::move(textes));
      chemin = cheminFichierEtat(etat_);
    }
    const auto contenu = chemin ? lireFichierEtatWifi(*chemin) : std::nullopt;
    std::lock_guard verrou(m_);
    // Un instantané pris et pas encore écrit : la mémoire est plus récente que le fichier,
    // qui n'a rien à lui apprendre.
    if (contenu && numeroPris_ == numeroEcrit_) reprendreFichierEtat(etat_, *contenu, maintenantMs());
  }
  if (actif_.load()) {
    std::lock_guard verrou(m_);
    return rapportEtatWifi(etat_, true, maintenantMs());
  }
  anciens_.erase(std::remove_if(anciens_.begin(), anciens_.end(), [](const auto& s) { return s->termine(); }),
                 anciens_.end());

  std::optional<std::uint16_t> prefere;
  {
    std::lock_guard verrou(m_);
    prefere = etat_.portPrefere;
  }
  auto ecoute = ouvrirEcouteWifi(options_.adresseEcoute, port, options_.lier, prefere);
  if (!ecoute) return erreur(CodeErreur::Interne, "Impossible d'ouvrir le port Wi-Fi local : " + ecoute.message());
  const auto port_lie = portLocal(ecoute->get());
  if (!port_lie) return erreur(CodeErreur::Interne, "Adresse locale indisponible : " + port_lie.message());
  if (auto r = reglerNonBloquant(ecoute->get(), true); !r)
    return erreur(CodeErreur::Interne, "Configuration socket impossible : " + r.message());
  const std::string ip = adresseLocale();
  {
    std::lock_guard verrou(m_);
    etat_.ip = ip;
    etat_.port = *port_lie;
  }
  actif_.store(true);
  auto serveur = ServeurHttp::demarrer(
      std::move(ecoute).valeur(),
      [this](const RequeteHttp& requete, EcrivainReponse& ecrivain) { servir(requete, ecrivain); }, options_.http);
  if (!serveur) {
    // Fil d'acceptation impossible : le serveur reste arrêté et le dit.
    actif_.store(false);
    return erreur(CodeErreur::Interne, "Impossible de démarrer le serveur Wi-Fi local : " + serveur.message());
  }
  serveur_ = std::move(serveur).valeur();
  // Le port lié (et la révision réservée) sur le disque : le prochain lancement reprend ce port.
  std::optional<EcritureEtatWifi> ecriture;
  Json rapport;
  {
    std::lock_guard verrou(m_);
    etat_.portPrefere = etat_.port;
    reserverRevisions(etat_);
    ecriture = instantaneEtat(etat_);
    rapport = rapportEtatWifi(etat_, true, maintenantMs());
  }
  ecrireEtat(ecriture);
  return rapport;
}

void WifiRuntime::arreter() {
  std::lock_guard controle(controle_);
  actif_.store(false);
  if (serveur_) {
    // Pas d'attente : le fil d'acceptation s'arrête à sa prochaine vérification.
    serveur_->demanderArret();
    anciens_.push_back(std::move(serveur_));
  }
}

std::string WifiRuntime::adresseLocale() const {
  if (!options_.adresseAnnoncee.empty()) return options_.adresseAnnoncee;
  return choisirAdresseLocale(options_.interfaces());
}

Json WifiRuntime::etat() {
  std::lock_guard verrou(m_);
  return rapportEtatWifi(etat_, actif_.load(), maintenantMs());
}

Resultat<Json> WifiRuntime::majSnapshot(std::string_view snapshot_json) {
  // Analysé avant de prendre le verrou : un gros snapshot ne bloque pas les requêtes.
  auto snapshot = analyserJson(snapshot_json, kLimitesSnapshotWifi);
  if (!snapshot) return erreur(CodeErreur::Invalide, "Snapshot JSON invalide : " + snapshot.message());
  // Les textes des fiches aussi, hors du verrou : le premier chargement d'un téléphone n'aura
  // plus qu'à les joindre.
  auto textes = preparerTextesMiroir(snapshot.valeur());
  std::optional<EcritureEtatWifi> ecriture;
  Json resultat;
  {
    std::lock_guard verrou(m_);
    appliquerSnapshot(etat_, std::move(snapshot).valeur(), std::move(textes));
    if (reserverRevisions(etat_)) ecriture = instantaneEtat(etat_);
    resultat = Json{{"ok", true}, {"revision", etat_.revision}};
  }
  ecrireEtat(ecriture);
  return resultat;
}

Resultat<Json> WifiRuntime::majDelta(const Json& delta) {
  if (!delta.is_object()) return erreur(CodeErreur::Invalide, "Changements du poste invalides : objet attendu.");
  std::optional<EcritureEtatWifi> ecriture;
  Json resultat;
  {
    std::lock_guard verrou(m_);
    appliquerDelta(etat_, delta);
    if (reserverRevisions(etat_)) ecriture = instantaneEtat(etat_);
    resultat = Json{{"ok", true}, {"revision", etat_.revision}};
  }
  ecrireEtat(ecriture);
  return resultat;
}

Json WifiRuntime::tirerMutations() {
  std::lock_guard verrou(m_);
  return tirerMutationsWifi(etat_, maintenantMs());
}

void WifiRuntime::revoquerSession(std::string_view jeton) {
  std::optional<EcritureEtatWifi> ecriture;
  {
    std::lock_guard verrou(m_);
    revoquerSessionsParJeton(etat_, jeton);
    ecriture = instantaneEtat(etat_);
  }
  ecrireEtat(ecriture);
}

void WifiRuntime::servir(const RequeteHttp& requete, EcrivainReponse& ecrivain) {
  // repondre() rend le verrou avant de revenir : l'écriture se fait hors verrou.
  (void)ecrivain.envoyer(repondre(requete));
}

ReponseHttp WifiRuntime::repondre(const RequeteHttp& requete) {
  const bool avecRelances = options_.relances.journaliser && options_.relances.dernieres;
  const RouteWifi route =
      routerRequeteWifi(requete.methode, requete.chemin, static_cast<bool>(options_.document), avecRelances);
  switch (route) {
    case RouteWifi::Options: return ReponseHttp::texte(204, "");
    case RouteWifi::MethodeRefusee: return ReponseHttp::texte(405, "Method Not Allowed");
    case RouteWifi::Statique: {
      ReponseHttp r = servirFichierStatique(requete.chemin, options_.ressources, options_.dossierDist);
      const std::string etiquette = preparerCacheStatique(r, requete.chemin, requete);
      compresserSiAccepte(r, requete, &gzipStatiques_, etiquette);
      return r;
    }
    case RouteWifi::Document: {
      Authentification auth;
      {
        std::lock_guard verrou(m_);
        auth = authentifier(etat_, requete.jeton, maintenantMs());
      }
      if (!auth.compte) return refusApi(401, auth.erreur);
      // Un rendu à la fois par session : un appareil ne remplit pas la file des rendus.
      {
        std::lock_guard verrou(rendus_);
        if (!rendusEnCours_.insert(requete.jeton).second)
          return refusApi(429, "Un document est déjà en préparation pour cet appareil : attendez qu'il soit prêt.");
      }
      struct Fin {
        WifiRuntime& r;
        const std::string& jeton;
        ~Fin() {
          std::lock_guard verrou(r.rendus_);
          r.rendusEnCours_.erase(jeton);
        }
      } fin{*this, requete.jeton};
      return options_.document(*auth.compte, requete);  // rendu long : hors verrou
    }
    case RouteWifi::Relance:
    case RouteWifi::Relances: {
      // Corps lu et analysé avant le verrou, session vérifiée sous le verrou, journal écrit après.
      Json corps = Json::object();
      if (route == RouteWifi::Relance) {
        auto lu = lireCorpsApiWifi(requete.corps);
        if (!lu) return refusApi(400, lu.message());
        corps = std::move(lu).valeur();
      }
      Authentification auth;
      {
        std::lock_guard verrou(m_);
        auth = authentifier(etat_, requete.jeton, maintenantMs());
      }
      if (!auth.compte) return refusApi(401, auth.erreur);
      ReponseHttp r = route == RouteWifi::Relance ? repondreRelanceWifi(options_.relances, *auth.compte, corps)
                                                  : repondreRelancesWifi(options_.relances);
      compresserSiAccepte(r, requete);
      return r;
    }
    default: {
      // Lecture du corps hors verrou : un corps lourd ne retient que son propre fil.
      Json corps = Json::object();
      if (avecCorpsJson(route)) {
        auto lu = lireCorpsApiWifi(requete.corps);
        if (!lu) return refusApi(400, lu.message());
        corps = std::move(lu).valeur();
      }
      // Adresse posée par la couche HTTP ; vide hors serveur (fuzz, essais) : le frein ne
      // compte alors que par identifiant.
      const std::string& adresse = requete.adresseClient;
      ReponseWifiPreparee preparee;
      {
        std::lock_guard verrou(m_);
        preparee = traiterApiWifi(route, requete, corps, adresse, etat_, *this);
      }
      if (!preparee.journal.empty()) std::fprintf(stderr, "%s\n", preparee.journal.c_str());
      ecrireEtat(preparee.ecriture);
      if (preparee.instantane) {
        // Texte entier du miroir (premier chargement, révision trop vieille) : écrit ici, hors
        // du verrou, puis gardé pour les suivants si le miroir n'a pas bougé entre-temps.
        if (options_.avantEcritureMiroir) options_.avantEcritureMiroir();
        preparee.tables = EtatServeurWifi::ecrireInstantane(*preparee.instantane);
        std::lock_guard verrou(m_);
        etat_.garderTextes(std::move(*preparee.instantane), preparee.tables);
        preparee.instantane.reset();
      }
      ReponseHttp r = std::move(preparee).assembler();
      // Hors verrou : la compression d'un gros instantané ne retient personne.
      compresserSiAccepte(r, requete);
      return r;
    }
  }
}

}  // namespace korvan

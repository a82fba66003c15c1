#include "host/lan/runtime_wifi.h"

#include <algorithm>

#include "host/lan/jeton_session.h"
#include "host/plateforme/plateforme.h"

namespace korvan {

Resultat<Descripteur> ouvrirEcouteWifi(std::string_view ip, std::uint16_t port,
                                       const std::function<Resultat<Descripteur>(std::string_view, std::uint16_t)>& lier) {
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

void WifiRuntime::enregistrerEtatWifi(const EtatServeurWifi& etat) {
  if (const auto chemin = cheminFichierEtat(etat)) ecrireFichierEtatWifi(*chemin, contenuFichierEtat(etat));
}

std::string WifiRuntime::nouveauJeton(std::uint64_t maintenant_ms) { return nouveauJetonSession(maintenant_ms); }

Resultat<Json> WifiRuntime::demarrer(std::uint16_t port, std::string_view snapshot_json) {
  std::lock_guard controle(controle_);
  // Un snapshot illisible n'empêche pas le démarrage : le serveur part de l'état qu'il a.
  if (const auto snapshot = lireJson(snapshot_json)) {
    std::lock_guard verrou(m_);
    appliquerSnapshot(etat_, *snapshot);
    if (const auto chemin = cheminFichierEtat(etat_))
      if (const auto contenu = lireFichierEtatWifi(*chemin)) reprendreFichierEtat(etat_, *contenu, maintenantMs());
  }
  if (actif_.load()) {
    std::lock_guard verrou(m_);
    return rapportEtatWifi(etat_, true, maintenantMs());
  }
  anciens_.erase(std::remove_if(anciens_.begin(), anciens_.end(), [](const auto& s) { return s->termine(); }),
                 anciens_.end());

  auto ecoute = ouvrirEcouteWifi(options_.adresseEcoute, port, options_.lier);
  if (!ecoute) return erreur(CodeErreur::Interne, "Impossible d'ouvrir le port Wi-Fi local : " + ecoute.message());
  const auto port_lie = portLocal(ecoute->get());
  if (!port_lie) return erreur(CodeErreur::Interne, "Adresse locale indisponible : " + port_lie.message());
  if (auto r = reglerNonBloquant(ecoute->get(), true); !r)
    return erreur(CodeErreur::Interne, "Configuration socket impossible : " + r.message());
  const std::string ip = choisirAdresseLocale(options_.interfaces());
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
  std::lock_guard verrou(m_);
  return rapportEtatWifi(etat_, true, maintenantMs());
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

Json WifiRuntime::etat() {
  std::lock_guard verrou(m_);
  return rapportEtatWifi(etat_, actif_.load(), maintenantMs());
}

Resultat<Json> WifiRuntime::majSnapshot(std::string_view snapshot_json) {
  Json snapshot;
  try {
    snapshot = Json::parse(snapshot_json);
  } catch (const Json::exception& e) {
    return erreur(CodeErreur::Invalide, std::string("Snapshot JSON invalide : ") + e.what());
  }
  std::lock_guard verrou(m_);
  appliquerSnapshot(etat_, snapshot);
  return Json{{"ok", true}, {"revision", etat_.revision}};
}

Json WifiRuntime::tirerMutations() {
  std::lock_guard verrou(m_);
  return tirerMutationsWifi(etat_, maintenantMs());
}

void WifiRuntime::revoquerSession(std::string_view jeton) {
  std::lock_guard verrou(m_);
  revoquerSessionsParJeton(etat_, jeton);
  enregistrerEtatWifi(etat_);
}

void WifiRuntime::servir(const RequeteHttp& requete, EcrivainReponse& ecrivain) {
  // repondre() rend le verrou avant de revenir : l'écriture se fait hors verrou.
  (void)ecrivain.envoyer(repondre(requete));
}

ReponseHttp WifiRuntime::repondre(const RequeteHttp& requete) {
  const RouteWifi route = routerRequeteWifi(requete.methode, requete.chemin, static_cast<bool>(options_.document));
  switch (route) {
    case RouteWifi::Options: return ReponseHttp::texte(204, "");
    case RouteWifi::MethodeRefusee: return ReponseHttp::texte(405, "Method Not Allowed");
    case RouteWifi::Statique: return servirFichierStatique(requete.chemin, options_.ressources, options_.dossierDist);
    case RouteWifi::Document: {
      Authentification auth;
      {
        std::lock_guard verrou(m_);
        auth = authentifier(etat_, requete.jeton, maintenantMs());
      }
      if (!auth.compte) return refusApi(401, auth.erreur);
      return options_.document(*auth.compte, requete);  // rendu long : hors verrou
    }
    default: {
      ReponseWifiPreparee preparee;
      {
        std::lock_guard verrou(m_);
        preparee = traiterApiWifi(route, requete, etat_, *this);
      }
      return std::move(preparee).assembler();
    }
  }
}

}  // namespace korvan

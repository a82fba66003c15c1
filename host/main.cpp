// Point d'entrée : fenêtre de l'application, ou mode « serve » (interface et pont sur HTTP
// en boucle locale, sans affichage) avec --serve.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"
#include "host/commandes_comptes.h"
#include "host/commandes_equipe.h"
#include "host/commandes_reseau_equipe.h"
#include "core/team/controleur_equipe.h"
#include "host/commandes_documents.h"
#include "host/commandes_formation.h"
#include "host/commandes_sauvegarde.h"
#include "host/commandes_store.h"
#include "host/commandes_sync.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes_application.h"
#include "host/demarrage.h"
#include "host/identite.h"
#include "host/fenetre/fenetre.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/lan/commandes_wifi.h"
#include "host/lan/runtime_wifi.h"
#include "host/plateforme/plateforme.h"
#include "host/ressources/ressources.h"
#include "host/serve/mode_serve.h"

namespace {

using namespace korvan;

// Ordre de destruction : la table (qui référence session et base) avant la session, la
// session avant la base.
struct ContexteApplication {
  std::filesystem::path dossierDonnees;
  std::unique_ptr<BaseDonnees> base;
  std::unique_ptr<Session> session;
  // Après la base (il écrit dedans), avant la table ; son minuteur s'arrête avec lui.
  std::unique_ptr<ControleurEquipe> equipe;
  TableCommandes commandes;
};

// KORVAN_ADRESSE_LAN : adresse annoncée imposée (essais sur 127.0.0.1) ; une valeur qui n'est
// pas une adresse IPv4 est ignorée.
std::string adresseLanImposee() {
  const char* v = std::getenv("KORVAN_ADRESSE_LAN");
  if (v == nullptr || *v == '\0') return {};
  in_addr a{};
  if (inet_pton(AF_INET, v, &a) != 1) {
    std::fprintf(stderr, "KORVAN_ADRESSE_LAN ignorée : adresse IPv4 attendue\n");
    return {};
  }
  return v;
}

// Arrêt fatal : un seul message, sur la sortie d'erreur, puis fin du processus.
[[noreturn]] void arretFatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = lireOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) arretFatal(options.message());

  // 1. Le serveur d'équipe, arrêté, avec ses valeurs par défaut (127.0.0.1, port 47820).
  OptionsWifi optionsWifi;
  optionsWifi.ressources = &trouverRessource;
  // Documents des appareils collaborateurs : même rendu que les commandes du pont.
  optionsWifi.document = &repondreDocumentWifi;
  optionsWifi.adresseAnnoncee = adresseLanImposee();
  auto runtimeWifi = std::make_unique<WifiRuntime>(std::move(optionsWifi));

  // 2. Le contexte (identité, ressources, base, commandes) se construit sur un fil à grande pile.
  auto contexte = std::make_unique<ContexteApplication>();
  std::string echecConstruction;
  auto fil = executerSurFilGrandePile([&] {
    if (!trouverRessource("/index.html")) {
      echecConstruction = "Ressources de l'interface absentes de l'exécutable";
      return;
    }
    contexte->dossierDonnees = dossierDonneesApplication(plateformeSysteme(), options->dossierDonnees);
    auto base = BaseDonnees::ouvrir(contexte->dossierDonnees, horlogeSysteme());
    if (!base) {
      echecConstruction = base.message();
      return;
    }
    contexte->base = std::move(base.valeur());
    auto session = Session::demarrer(*contexte->base, horlogeSysteme());
    if (!session) {
      echecConstruction = session.message();
      return;
    }
    contexte->session = std::move(session.valeur());
    enregistrerCommandesApplication(contexte->commandes);
    enregistrerCommandesComptes(contexte->commandes, *contexte->session);
    enregistrerCommandesEquipe(contexte->commandes, *contexte->base, *contexte->session, horlogeSysteme());
    enregistrerCommandesStore(contexte->commandes, *contexte->base, resolveurAuteurSession(*contexte->session));
    enregistrerCommandesWifi(contexte->commandes, *runtimeWifi);
    OptionsControleurEquipe optionsEquipe;
    optionsEquipe.identite = {std::string(kNomProduit), std::string(kVersion), std::string(kIdentifiantApplication)};
    contexte->equipe = std::make_unique<ControleurEquipe>(*contexte->base, *runtimeWifi, optionsEquipe);
    enregistrerCommandesFichiers(contexte->commandes, plateformeSysteme());
    enregistrerCommandesDocuments(contexte->commandes, *contexte->session, plateformeSysteme());
    enregistrerCommandesFormation(contexte->commandes, *contexte->base, *contexte->session, plateformeSysteme());
    enregistrerCommandesSauvegarde(contexte->commandes, *contexte->base, *contexte->session, plateformeSysteme(),
                                   horlogeSysteme());
    enregistrerCommandesSync(contexte->commandes, *contexte->base, *contexte->session, plateformeSysteme(),
                             horlogeSysteme());
    // En dernier : les commandes d'écriture inscrites plus haut sont suivies d'un cycle.
    enregistrerCommandesReseauEquipe(contexte->commandes, *contexte->equipe, *runtimeWifi, *contexte->base,
                                     *contexte->session);
    contexte->equipe->lancerMinuteur();
  });
  if (!fil) arretFatal(fil.message());
  if (!echecConstruction.empty()) arretFatal(echecConstruction);

  if (options->serve) {
    auto serve = executerModeServe(contexte->commandes, options->port,
                                   jetonServe(plateformeSysteme().variable("KORVAN_JETON")));
    if (!serve) arretFatal(serve.message());
    return 0;
  }

  // Le rendu par tampons DMA-BUF échoue sur bien des pilotes (et sous Xvfb) en laissant la
  // page blanche ; la mémoire partagée marche partout. Une valeur déjà posée est respectée.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  ConfigurationFenetre config;
  config.dossierDonneesWeb = contexte->dossierDonnees / "webview";
  config.autoTest = options->autoTest;
  // La fenêtre possède le pool des commandes et l'arrête avant de rendre la main ; elle est
  // détruite avant le contexte (déclaré plus haut), dont les commandes ne servent donc plus.
  auto fenetre = creerFenetre(config, contexte->commandes);
  auto execution = fenetre->executer();
  fenetre.reset();
  if (!execution) arretFatal("Erreur au démarrage de l'application KORVAN: " + execution.message());
  return 0;
}

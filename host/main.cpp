// Point d'entrée : fenêtre de l'application, ou mode « serve » (interface et pont sur HTTP
// en boucle locale, sans affichage) avec --serve.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/commun/plateforme/systeme.h"
#include "core/store/base_donnees.h"
#include "core/team/controleur_equipe.h"
#include "host/bridge/table_commandes.h"
#include "host/commandes/commandes_application.h"
#include "host/commandes/commandes_comptes.h"
#include "host/commandes/commandes_copies.h"
#include "host/commandes/commandes_documents.h"
#include "host/commandes/commandes_equipe.h"
#include "host/commandes/commandes_formation.h"
#include "host/commandes/commandes_reseau_equipe.h"
#include "host/commandes/commandes_restauration.h"
#include "host/commandes/commandes_sauvegarde.h"
#include "host/commandes/commandes_store.h"
#include "host/commandes/commandes_sync.h"
#include "host/demarrage.h"
#include "host/fenetre/fenetre.h"
#include "host/fichiers/commandes_fichiers.h"
#include "host/identite.h"
#include "host/lan/document_wifi.h"
#include "host/lan/runtime_wifi.h"
#include "host/plateforme/arret.h"
#include "host/plateforme/console.h"
#include "host/plateforme/plateforme.h"
#include "host/plateforme/relance.h"
#include "host/plateforme/reseau.h"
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
  // Après la base (il y lit et écrit) ; son fil s'arrête avec lui.
  std::unique_ptr<CopiesSecurite> copies;
  // Après la base (il écrit dedans), avant la table ; son minuteur s'arrête avec lui.
  std::unique_ptr<ControleurEquipe> equipe;
  TableCommandes commandes;
};

// Journal des relances pour les téléphones : la base du contexte, branchée une fois ouverte et
// débranchée avant sa fermeture. Le serveur d'équipe est créé avant le contexte et lui survit :
// une relance qui arrive au mauvais moment reçoit un refus, jamais une base fermée.
struct JournalRelancesPoste {
  std::mutex m;
  BaseDonnees* base = nullptr;
};

JournalRelancesWifi relancesDuPoste(const std::shared_ptr<JournalRelancesPoste>& poste) {
  constexpr const char* kFerme = "Le poste ferme l'application : réessayez quand il sera relancé.";
  JournalRelancesWifi j;
  j.journaliser = [poste](std::string_view id, std::string_view auteur) -> Resultat<std::string> {
    std::lock_guard verrou(poste->m);
    if (poste->base == nullptr) return erreur(CodeErreur::Interne, kFerme);
    auto e = poste->base->journaliserRelance(id, auteur);
    if (!e) return e.err();
    return e->horodatage;
  };
  j.dernieres = [poste]() -> Resultat<Json> {
    std::lock_guard verrou(poste->m);
    if (poste->base == nullptr) return erreur(CodeErreur::Interne, kFerme);
    return poste->base->dernieresRelances();
  };
  return j;
}

// KORVAN_ADRESSE_LAN : adresse annoncée imposée (essais sur 127.0.0.1) ; une valeur qui n'est
// pas une adresse IPv4 est ignorée.
std::string adresseLanImposee() {
  const char* v = std::getenv("KORVAN_ADRESSE_LAN");
  if (v == nullptr || *v == '\0') return {};
  if (!reseau::estIpv4(v)) {
    std::fprintf(stderr, "KORVAN_ADRESSE_LAN ignorée : adresse IPv4 attendue\n");
    return {};
  }
  return v;
}

// Une installation restaurée attend le redémarrage : la boucle (fenêtre ou serveur) s'arrête,
// tout se ferme, puis le programme se relance sur les mêmes arguments.
std::atomic<bool> redemarrageDemande{false};

// Arrêt fatal : un seul message, sur la sortie d'erreur, puis fin du processus.
[[noreturn]] void arretFatal(const std::string& message) {
  signalerErreurFatale(message);
  std::exit(1);
}

// Identité, ressources, base, session, commandes et contrôleur d'équipe ; `echec` reçoit le
// message d'un échec.
void construireContexte(ContexteApplication& ctx, WifiRuntime& runtimeWifi, const OptionsLancement& options,
                        std::string& echec) {
  if (!trouverRessource("/index.html")) {
    echec = "Ressources de l'interface absentes de l'exécutable";
    return;
  }
  ctx.dossierDonnees = dossierDonneesApplication(plateformeSysteme(), options.dossierDonnees);
  auto base = BaseDonnees::ouvrir(ctx.dossierDonnees, horlogeSysteme());
  if (!base) {
    echec = base.message();
    return;
  }
  ctx.base = std::move(base.valeur());
  if (const auto& r = ctx.base->restaurationAppliquee()) {
    // Au journal de la base restaurée, à la suite de sa chaîne : d'où elle vient, où est l'ancienne.
    const std::string ancienne = r->ancienneBase.empty() ? std::string("aucune") : systeme::cheminUtf8(r->ancienneBase.filename());
    (void)ctx.base->ajouterEntreeJournal("proprietaire", action::kRestaurationInstallation, "installation",
                                         "preparee=" + r->horodatage + ";ancienne=" + ancienne);
  }
  auto session = Session::demarrer(*ctx.base, horlogeSysteme());
  if (!session) {
    echec = session.message();
    return;
  }
  ctx.session = std::move(session.valeur());
  enregistrerCommandesApplication(ctx.commandes);
  enregistrerCommandesComptes(ctx.commandes, *ctx.session);
  enregistrerCommandesEquipe(ctx.commandes, *ctx.base, *ctx.session, horlogeSysteme());
  enregistrerCommandesStore(ctx.commandes, *ctx.base, resolveurAuteurSession(*ctx.session));
  OptionsControleurEquipe optionsEquipe;
  optionsEquipe.identite = {std::string(kNomProduit), std::string(kVersion), std::string(kIdentifiantApplication)};
  ctx.equipe = std::make_unique<ControleurEquipe>(*ctx.base, runtimeWifi, optionsEquipe);
  enregistrerCommandesFichiers(ctx.commandes, plateformeSysteme());
  enregistrerCommandesDocuments(ctx.commandes, *ctx.session, plateformeSysteme());
  enregistrerCommandesFormation(ctx.commandes, *ctx.base, *ctx.session, plateformeSysteme());
  enregistrerCommandesSauvegarde(ctx.commandes, *ctx.base, *ctx.session, plateformeSysteme(), horlogeSysteme());
  enregistrerCommandesSync(ctx.commandes, *ctx.base, *ctx.session, plateformeSysteme(), horlogeSysteme());
  ctx.copies = std::make_unique<CopiesSecurite>(
      *ctx.base, ctx.dossierDonnees, dossierDocuments(plateformeSysteme()) / std::string(kNomProduit) / "Copies de sécurité",
      horlogeSysteme());
  enregistrerCommandesCopies(ctx.commandes, *ctx.copies, *ctx.session);
  const bool serve = options.serve;
  enregistrerCommandesRestauration(ctx.commandes, {*ctx.copies, *ctx.session, ctx.dossierDonnees, horlogeSysteme(), [serve] {
                                                     redemarrageDemande.store(true);
                                                     if (serve) demanderArretProgramme();
                                                     else demanderFermetureFenetre();
                                                   }});
  enregistrerCommandesReseauEquipe(ctx.commandes, *ctx.equipe, runtimeWifi, *ctx.base, *ctx.session);
  ctx.equipe->lancerMinuteur();
  // Copie due au démarrage (la dernière a plus d'un jour), puis toutes les 24 h.
  ctx.copies->demarrerPlanification(auteurCopies(*ctx.session));
}

// À la fermeture, après des changements : une dernière copie, vérifiée, avant de quitter
// (pas avant un redémarrage sur une installation restaurée : l'ancienne base reste à côté).
void copierALaFermeture(ContexteApplication& ctx) {
  ctx.copies->arreter();
  if (redemarrageDemande.load()) return;
  if (ctx.copies->etat()["regle"].get<bool>() && ctx.copies->changementsDepuisCopie())
    (void)ctx.copies->copierMaintenant(auteurCopies(*ctx.session));
}

// « http://127.0.0.1:<port>/#jeton=… » → port ; `defaut` si la ligne est autre.
std::uint16_t portDeAdresse(const std::string& adresse, std::uint16_t defaut) {
  const auto debut = adresse.find(':', adresse.find("//"));
  if (debut == std::string::npos) return defaut;
  unsigned long port = 0;
  std::size_t i = debut + 1;
  for (; i < adresse.size() && adresse[i] >= '0' && adresse[i] <= '9' && port <= 65535; ++i)
    port = port * 10 + static_cast<unsigned long>(adresse[i] - '0');
  return i > debut + 1 && port > 0 && port <= 65535 ? static_cast<std::uint16_t>(port) : defaut;
}

std::vector<std::string> argumentsRelance(const OptionsLancement& options, std::uint16_t port) {
  std::vector<std::string> a;
  if (options.serve) a.insert(a.end(), {"--serve", "--port", std::to_string(port)});
  if (options.dossierDonnees) a.insert(a.end(), {"--data-dir", systeme::cheminUtf8(*options.dossierDonnees)});
  if (options.autoTest) a.emplace_back("--auto-test");
  return a;
}

// Tout est fermé (base, serveurs) : le programme se relance ; ne revient que sur un échec.
[[noreturn]] void relancer(const std::vector<std::string>& arguments) {
  std::fflush(stdout);
  std::fflush(stderr);
  auto r = relancerProgramme(arguments);
  if (!r) arretFatal(r.message() + " Relancez le programme : l'installation restaurée s'ouvrira.");
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  auto options = lireOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options && options->serve) rattacherConsoleParent();
  if (!options) arretFatal(options.message());

  // Fenêtre : une seule instance par dossier de données, décidée avant d'ouvrir la base ; un
  // second lancement ramène la fenêtre du premier et s'arrête là.
  ConfigurationFenetre config;
  if (!options->serve) {
    auto reserve = reserverInstanceFenetre(config, dossierDonneesApplication(plateformeSysteme(), options->dossierDonnees));
    if (!reserve) arretFatal(reserve.message());
    if (!reserve.valeur()) return 0;
  }

  // 1. Le serveur d'équipe, arrêté, avec ses valeurs par défaut (127.0.0.1, port 47820).
  OptionsWifi optionsWifi;
  optionsWifi.ressources = &trouverRessource;
  // Documents des appareils collaborateurs : même rendu que les commandes du pont.
  optionsWifi.document = &repondreDocumentWifi;
  optionsWifi.adresseAnnoncee = adresseLanImposee();
  // Relances des clients depuis les téléphones, journalisées par la base du poste.
  auto journalRelances = std::make_shared<JournalRelancesPoste>();
  optionsWifi.relances = relancesDuPoste(journalRelances);
  auto runtimeWifi = std::make_unique<WifiRuntime>(std::move(optionsWifi));

  // 2. Le contexte (identité, ressources, base, commandes) se construit sur un fil à grande pile.
  auto contexte = std::make_unique<ContexteApplication>();
  std::string echecConstruction;
  auto fil = executerSurFilGrandePile([&] {
    // Une commande enregistrée deux fois : faute de programmation, arrêt au démarrage.
    try {
      construireContexte(*contexte, *runtimeWifi, options.valeur(), echecConstruction);
    } catch (const std::logic_error& e) {
      echecConstruction = e.what();
    }
  });
  if (!fil) arretFatal(fil.message());
  if (!echecConstruction.empty()) arretFatal(echecConstruction);
  {
    std::lock_guard verrou(journalRelances->m);
    journalRelances->base = contexte->base.get();
  }
  // Déclaré après le contexte : débranche la base avant qu'il ne la ferme.
  struct Debrancher {
    std::shared_ptr<JournalRelancesPoste> poste;
    ~Debrancher() {
      std::lock_guard verrou(poste->m);
      poste->base = nullptr;
    }
  } debrancher{journalRelances};

  if (options->serve) {
    std::uint16_t portLie = options->port;
    auto serve = executerModeServe(contexte->commandes, options->port,
                                   jetonServe(plateformeSysteme().variable("KORVAN_JETON")),
                                   [&](const std::string& adresse) { portLie = portDeAdresse(adresse, portLie); });
    if (!serve) arretFatal(serve.message());
    copierALaFermeture(*contexte);
    if (redemarrageDemande.load()) {
      // Même port (la page du navigateur s'y reconnecte), même dossier de données, même jeton.
      contexte.reset();
      runtimeWifi.reset();
      relancer(argumentsRelance(options.valeur(), portLie));
    }
    return 0;
  }

  config.jeton = jetonServe(plateformeSysteme().variable("KORVAN_JETON"));
  config.port = options->port;
  config.dossierDonneesWeb = contexte->dossierDonnees / "webview";
  config.autoTest = options->autoTest;
  // La fenêtre possède le pool des commandes et l'arrête avant de rendre la main ; elle est
  // détruite avant le contexte (déclaré plus haut), dont les commandes ne servent donc plus.
  auto fenetre = creerFenetre(config, contexte->commandes);
  auto execution = fenetre->executer();
  fenetre.reset();
  copierALaFermeture(*contexte);
  if (!execution) arretFatal("Erreur au démarrage de l'application KORVAN: " + execution.message());
  if (redemarrageDemande.load()) {
    // Verrou d'instance rendu avant la relance : le nouveau processus doit le prendre.
    config.instance.reset();
    contexte.reset();
    runtimeWifi.reset();
    relancer(argumentsRelance(options.valeur(), options->port));
  }
  return 0;
}

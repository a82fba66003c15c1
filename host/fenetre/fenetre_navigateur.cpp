// Fenêtre de l'application sur le serveur de l'interface : 127.0.0.1 seulement, contrôle de
// l'en-tête Host, jeton de session comparé en temps constant (comme le mode « serve ») ; chaque
// fenêtre ouverte reçoit une adresse à jeton unique, que la page échange contre la session.
// Le programme vit tant qu'une page tient sa présence, puis s'arrête proprement.
#include "host/fenetre/fenetre_navigateur.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "host/plateforme/arret.h"
#include "host/plateforme/navigateur.h"
#include "host/serve/mode_serve.h"

namespace korvan {
namespace {

constexpr std::chrono::milliseconds kSurveillance{250};
// Ports essayés après le port voulu, avant le choix du système.
constexpr unsigned kPortsVoisins = 9;

class FenetreNavigateur final : public Fenetre {
 public:
  FenetreNavigateur(ConfigurationFenetre configuration, const TableCommandes& commandes)
      : config_(std::move(configuration)), commandes_(commandes) {}

  Resultat<void> executer() override {
    preparerAttenteArret();
    const Horloge& horloge = config_.horloge != nullptr ? *config_.horloge : horlogeSysteme();
    PresenceFenetre presence(horloge, config_.presence);
    JetonsAdresse jetons(horloge);
    const std::string cle = encoderHex(octetsAleatoires(32));
    std::atomic<std::uint16_t> port{0};

    ContexteServe contexte{commandes_, config_.jeton, 0, &trouverRessource};
    contexte.jetonsAdresse = &jetons;
    contexte.presence = &presence;
    if (config_.instance) {
      contexte.cleInstance = cle;
      contexte.ouvrirFenetre = [&] { (void)ouvrir(port.load(), jetons.emettre()); };
    }
    auto lance = lancerServeurInterface(contexte, config_.port);
    if (!lance && config_.port != 0) {
      // Les ports voisins d'abord : si le même programme tient le port voulu à chaque
      // lancement, l'origine de la page reste la même et ses préférences d'affichage aussi.
      const unsigned dernier = std::min(static_cast<unsigned>(config_.port) + kPortsVoisins, 65535u);
      for (unsigned p = config_.port + 1u; !lance && p <= dernier; ++p)
        lance = lancerServeurInterface(contexte, static_cast<std::uint16_t>(p));
      if (!lance) lance = lancerServeurInterface(contexte, 0);
      if (lance)
        std::fprintf(stderr,
                     "Le port %u est déjà pris par un autre programme : KORVAN Tavelor écoute sur le port %u "
                     "(préférences d'affichage de la fenêtre propres à ce port).\n",
                     static_cast<unsigned>(config_.port), static_cast<unsigned>(lance->contexte->port));
    }
    if (!lance) return lance.err();
    port = lance->contexte->port;
    if (config_.instance)
      if (auto publie = config_.instance->publier(port, cle); !publie)
        std::fprintf(stderr, "Instance non publiée (un second lancement ne retrouvera pas cette fenêtre) : %s\n",
                     publie.message().c_str());
    std::printf("KORVAN Tavelor : http://127.0.0.1:%u/\n", static_cast<unsigned>(port.load()));
    std::fflush(stdout);

    auto premiere = ouvrir(port, jetons.emettre());
    if (premiere) {
      while (!attendreDemandeArretPendant(kSurveillance))
        if (presence.fenetreAbsente()) break;
    }
    // Les requêtes déjà reçues vont à leur terme (une commande en cours finit ou n'a rien
    // écrit) ; la présence tenue est rendue aussitôt.
    presence.arreter();
    lance->serveur->arreter();
    if (!premiere) return premiere.err();
    return {};
  }

 private:
  Resultat<void> ouvrir(std::uint16_t port, const std::string& jetonAdresse) {
    const std::string adresse = "http://127.0.0.1:" + std::to_string(port) + "/#jeton=" + jetonAdresse;
    auto ouvert = config_.ouvrirNavigateur
                      ? config_.ouvrirNavigateur(adresse)
                      : ouvrirFenetreNavigateur(plateformeSysteme(), {adresse, config_.dossierDonneesWeb, config_.largeur,
                                                                     config_.hauteur});
    if (!ouvert) return ouvert.err();
    std::fprintf(stderr, "Fenêtre ouverte par %s\n", ouvert->c_str());
    return {};
  }

  ConfigurationFenetre config_;
  const TableCommandes& commandes_;
};

}  // namespace

std::unique_ptr<Fenetre> creerFenetreNavigateur(ConfigurationFenetre configuration, const TableCommandes& commandes) {
  return std::make_unique<FenetreNavigateur>(std::move(configuration), commandes);
}

Resultat<bool> reserverInstanceNavigateur(ConfigurationFenetre& configuration, const std::filesystem::path& dossierDonnees) {
  auto verrou = prendreVerrouInstance(dossierDonnees);
  if (!verrou) return verrou.err();
  if (verrou.valeur()) {
    configuration.instance = std::move(verrou.valeur());
    return true;
  }
  if (auto demande = demanderFenetreAInstance(dossierDonnees); !demande) return demande.err();
  return false;
}

}  // namespace korvan

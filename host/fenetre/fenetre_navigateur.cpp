// Fenêtre de l'application sous Windows : le mode « serve » en boucle locale, ouvert dans le
// navigateur du poste (programme par défaut). Le programme vit jusqu'à la demande d'arrêt.
#include "host/fenetre/fenetre.h"

#include <cstdio>

#include "host/plateforme/plateforme.h"
#include "host/serve/mode_serve.h"

namespace korvan {
namespace {

class FenetreNavigateur final : public Fenetre {
 public:
  FenetreNavigateur(ConfigurationFenetre configuration, const TableCommandes& commandes)
      : config_(std::move(configuration)), commandes_(commandes) {}

  Resultat<void> executer() override {
    return executerModeServe(commandes_, 0, config_.jeton, [](const std::string& adresse) {
      if (auto ouvert = plateformeSysteme().ouvrirAvecProgrammeParDefaut(adresse); !ouvert)
        std::fprintf(stderr, "Navigateur introuvable (%s) : ouvrez %s\n", ouvert.message().c_str(), adresse.c_str());
    });
  }

 private:
  ConfigurationFenetre config_;
  const TableCommandes& commandes_;
};

}  // namespace

std::unique_ptr<Fenetre> creerFenetre(ConfigurationFenetre configuration, const TableCommandes& commandes) {
  return std::make_unique<FenetreNavigateur>(std::move(configuration), commandes);
}

}  // namespace korvan

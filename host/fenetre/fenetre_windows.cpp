// Windows : la fenêtre est celle du navigateur (Edge en application) sur la boucle locale.
#include "host/fenetre/fenetre_navigateur.h"
#include "host/plateforme/arret.h"

namespace korvan {

std::unique_ptr<Fenetre> creerFenetre(ConfigurationFenetre configuration, const TableCommandes& commandes) {
  return creerFenetreNavigateur(std::move(configuration), commandes);
}

Resultat<bool> reserverInstanceFenetre(ConfigurationFenetre& configuration, const std::filesystem::path& dossierDonnees) {
  return reserverInstanceNavigateur(configuration, dossierDonnees);
}

// La fenêtre du navigateur attend la demande d'arrêt entre deux regards sur sa présence.
void demanderFermetureFenetre() { demanderArretProgramme(); }

}  // namespace korvan

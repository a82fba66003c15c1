// La fenêtre confiée au navigateur du poste, sur le serveur de l'interface en boucle locale :
// code commun aux systèmes (essayé sous Linux, employé sous Windows).
#pragma once

#include "host/fenetre/fenetre.h"

namespace korvan {

std::unique_ptr<Fenetre> creerFenetreNavigateur(ConfigurationFenetre configuration, const TableCommandes& commandes);
Resultat<bool> reserverInstanceNavigateur(ConfigurationFenetre& configuration, const std::filesystem::path& dossierDonnees);

}  // namespace korvan

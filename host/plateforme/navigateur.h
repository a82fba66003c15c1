// Fenêtre de l'application confiée au navigateur du poste. Sous Windows : Microsoft Edge en
// fenêtre d'application (« --app », sans onglets ni barre d'adresse, profil propre au
// programme), trouvé par la clé App Paths du registre ; sans Edge, le navigateur par défaut
// (ShellExecuteW). Ailleurs : le navigateur par défaut.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/commun/resultat.h"
#include "host/plateforme/plateforme.h"

namespace korvan {

struct DemandeFenetreNavigateur {
  std::string adresse;
  std::filesystem::path dossierProfil;  // --user-data-dir d'Edge : jamais le profil de l'utilisateur
  int largeur = 1200;
  int hauteur = 800;
};

// Arguments d'Edge pour cette demande (sans le programme), dans l'ordre.
std::vector<std::string> argumentsEdge(const DemandeFenetreNavigateur& demande);

// Rend le moyen employé (« Microsoft Edge » ou « navigateur par défaut »), ou l'erreur en
// français quand rien n'a pu s'ouvrir.
Resultat<std::string> ouvrirFenetreNavigateur(const Plateforme& plateforme, const DemandeFenetreNavigateur& demande);

}  // namespace korvan

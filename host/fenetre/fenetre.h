// La fenêtre unique de l'application : une vue web qui charge l'interface depuis les
// ressources intégrées (schéma korvan://) et répond au pont de commandes. Deux
// implémentations : WebKitGTK (fenetre_webkitgtk.cpp, Linux) et le navigateur du poste sur le
// mode « serve » (fenetre_navigateur.cpp, Windows). executer() occupe le fil principal
// jusqu'à la fermeture.
//
// La fenêtre possède le pool de tâches où tournent les commandes. À la fermeture, avant de
// rendre la main, elle arrête le pool (les demandes encore en file reçoivent une réponse
// d'erreur sans s'exécuter, celles en cours sont attendues) puis ferme le relais des
// réponses : après executer(), plus aucune tâche ne tourne et rien ne vise la fenêtre.
// La table des commandes doit survivre à la fenêtre.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "core/commun/resultat.h"
#include "host/bridge/table_commandes.h"

namespace korvan {

struct ConfigurationFenetre {
  std::string libelle = "main";
  std::string titre = "KORVAN Tavelor";
  int largeur = 1200;
  int hauteur = 800;
  int largeurMin = 360;
  int hauteurMin = 560;
  // Données du navigateur (préférences, stockage de session) : jamais les données métier.
  std::filesystem::path dossierDonneesWeb;
  // Essai automatique : attend l'écran de démarrage, l'écrit sur la sortie standard, ferme.
  bool autoTest = false;
  // Fils du pool des commandes : assez pour qu'une dérivation de clé ou un gros document ne
  // retienne pas les autres commandes.
  unsigned filsCommandes = 8;
  // Jeton du pont quand la page est servie en boucle locale (navigateur du poste).
  std::string jeton;
};

class Fenetre {
 public:
  virtual ~Fenetre() = default;
  // Erreur : la boucle d'événements n'a pas pu démarrer (affichage absent…).
  virtual Resultat<void> executer() = 0;
};

std::unique_ptr<Fenetre> creerFenetre(ConfigurationFenetre configuration, const TableCommandes& commandes);

}  // namespace korvan

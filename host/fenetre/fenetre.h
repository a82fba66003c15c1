// La fenêtre unique de l'application : une vue web qui charge l'interface depuis les
// ressources intégrées et répond au pont de commandes. Deux implémentations : WebKitGTK
// (fenetre_webkitgtk.cpp, Linux, schéma korvan://) et la fenêtre d'application d'Edge sur le
// serveur de l'interface en boucle locale (fenetre_navigateur.cpp, Windows ; une vue WebView2
// intégrée la remplacerait ici seulement). executer() occupe le fil principal jusqu'à la
// fermeture.
//
// La fenêtre possède le pool de tâches où tournent les commandes. À la fermeture, avant de
// rendre la main, elle arrête le pool (les demandes encore en file reçoivent une réponse
// d'erreur sans s'exécuter, celles en cours sont attendues) puis ferme le relais des
// réponses : après executer(), plus aucune tâche ne tourne et rien ne vise la fenêtre.
// La table des commandes doit survivre à la fenêtre.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/commun/resultat.h"
#include "core/commun/horloge.h"
#include "host/bridge/table_commandes.h"
#include "host/fenetre/instance_unique.h"
#include "host/serve/presence_fenetre.h"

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

  // Fenêtre du navigateur seulement. Port voulu (stable : le stockage local de la page suit
  // l'origine) ; pris par un autre programme, le système en choisit un.
  std::uint16_t port = 47810;
  // Instance unique (reserverInstanceFenetre) : publiée une fois le serveur à l'écoute.
  std::shared_ptr<VerrouInstance> instance;
  // Présence de la page, et son horloge (essais) ; nullptr : horloge du système.
  DelaisPresence presence;
  const Horloge* horloge = nullptr;
  // Ouverture de la fenêtre pour une adresse (essais) ; vide : Edge ou le navigateur par défaut.
  // Rend le moyen employé ou l'erreur.
  std::function<Resultat<std::string>(const std::string& adresse)> ouvrirNavigateur;
};

class Fenetre {
 public:
  virtual ~Fenetre() = default;
  // Erreur : la boucle d'événements n'a pas pu démarrer (affichage absent…).
  virtual Resultat<void> executer() = 0;
};

std::unique_ptr<Fenetre> creerFenetre(ConfigurationFenetre configuration, const TableCommandes& commandes);

// Avant d'ouvrir la base. Vrai : ce programme est la seule instance pour ce dossier de
// données (la fenêtre du navigateur garde alors son verrou dans `configuration`). Faux : une
// instance tourne déjà et a ramené sa fenêtre ; ce programme s'arrête. Erreur : en français.
Resultat<bool> reserverInstanceFenetre(ConfigurationFenetre& configuration, const std::filesystem::path& dossierDonnees);
// Demande la fin de executer() comme si l'utilisateur fermait la fenêtre (redémarrage du
// programme) ; sûr depuis tout fil.
void demanderFermetureFenetre();

}  // namespace korvan

// Moteur de texte des documents : les quatre faces Roboto intégrées à l'exécutable, une
// configuration fontconfig à soi qui ne contient qu'elles (aucune police du système, donc la
// même sortie sur toute machine, et un caractère absent de Roboto devient la boîte de Roboto,
// jamais une police de repli), et une carte de polices pango sur cette configuration.
//
// Créé au premier document puis gardé jusqu'à la fin du processus. Les faces sont écrites
// dans des fichiers anonymes en mémoire (memfd) que fontconfig, FreeType et HarfBuzz lisent par
// leur chemin /proc/self/fd/N : aucun fichier sur le disque.
//
// Fils : la carte de polices pango et la configuration fontconfig ne sont pas sûres entre fils.
// Tout usage du contexte (mise en page comme dessin) se fait verrou() tenu.
#pragma once

#include <pango/pango.h>

#include <mutex>

#include "core/commun/resultat.h"

namespace korvan {

class MoteurTexte {
 public:
  // Le moteur du processus ; échec (une seule fois tenté) : message français.
  static Resultat<MoteurTexte*> obtenir();

  std::mutex& verrou() { return verrou_; }
  // Contexte pango réglé pour le PDF : 72 unités par pouce (1 unité = 1 point), ni
  // crénelage ni arrondi des positions, métriques sans hinting.
  PangoContext* contexte() const { return contexte_; }

 private:
  MoteurTexte() = default;
  std::mutex verrou_;
  PangoFontMap* carte_ = nullptr;
  PangoContext* contexte_ = nullptr;
};

}  // namespace korvan

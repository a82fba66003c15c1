// Moteur de texte des documents : les quatre faces Roboto intégrées à l'exécutable, une
// configuration fontconfig à soi qui ne contient qu'elles (aucune police du système, donc la
// même sortie sur toute machine, et un caractère absent de Roboto devient la boîte de Roboto,
// jamais une police de repli), et une carte de polices pango sur cette configuration.
//
// Créé au premier document puis gardé jusqu'à la fin du processus. Les faces sont écrites
// dans des fichiers que fontconfig, FreeType et HarfBuzz lisent par leur chemin : fichiers
// anonymes en mémoire sous Linux, fichiers temporaires privés sous Windows (couture du cœur).
//
// Fils : la carte de polices pango et la configuration fontconfig ne sont pas sûres entre fils.
// Tout usage du contexte (mise en page comme dessin) se fait verrou() tenu.
#pragma once

#include <pango/pango.h>

#include <functional>
#include <mutex>

#include "core/commun/resultat.h"

namespace korvan {

// Deux moteurs indépendants, chacun sous son propre verrou : les documents demandés par les
// appareils des collaborateurs passent par le second, et ceux du poste n'attendent jamais
// derrière eux (même sortie : mêmes faces, mêmes réglages).
enum class VoieRendu { Poste, Collaborateurs };

// Choisit la voie des rendus faits sur ce fil tant qu'il vit (défaut : Poste).
class VoieRenduDuFil {
 public:
  explicit VoieRenduDuFil(VoieRendu voie);
  ~VoieRenduDuFil();
  VoieRenduDuFil(const VoieRenduDuFil&) = delete;
  VoieRenduDuFil& operator=(const VoieRenduDuFil&) = delete;

 private:
  VoieRendu precedente_;
};

// Limite de temps des rendus faits sur ce fil tant qu'elle vit (les documents des appareils
// collaborateurs) : `depassee` est consultée à chaque rangée mise en page et à chaque page
// dessinée ; vraie, le rendu s'arrête avec kMessageRenduTropLong.
class LimiteRenduDuFil {
 public:
  explicit LimiteRenduDuFil(std::function<bool()> depassee);
  ~LimiteRenduDuFil();
  LimiteRenduDuFil(const LimiteRenduDuFil&) = delete;
  LimiteRenduDuFil& operator=(const LimiteRenduDuFil&) = delete;

 private:
  std::function<bool()> precedente_;
};

// Vrai quand la limite de temps du fil appelant est dépassée (jamais sans limite).
bool renduHorsDelai();

inline constexpr const char* kMessageRenduTropLong =
    "Document trop long à préparer depuis un appareil collaborateur : filtrez la liste ou imprimez-le depuis le poste.";

class MoteurTexte {
 public:
  // Le moteur de la voie du fil appelant ; échec (une seule fois tenté par voie) : message
  // français.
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

// Index couvrants de l'aperçu de liste : pour chaque module dont le tri d'ouverture se fait
// sans collation, les valeurs que lit l'aperçu (fiche objet, formation, instant de
// modification, exemple, statut, colonne du tri, champs sommés par les cartes), posées dans un
// index d'expressions. À 50 000 fiches, l'aperçu lit alors l'index, sans analyser le JSON de
// chaque fiche. La requête doit reprendre les expressions mot pour mot (expressionsApercu).
// Données constantes : sûr entre fils.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/modules/module.h"

namespace korvan::detail {

// Clé du statut d'un module (« statut » sans champ statut) et champs sommés par ses cartes, sans doublon.
std::string cleStatutApercu(const ConfigModule& module);
std::vector<std::string> sommesApercu(const ConfigModule& module);

// Expressions lues par l'aperçu, dans cet ordre : type de la fiche, formation (0 ou 1), clé de
// modification, puis type et valeur de : est_exemple, le statut, `tri` (s'il n'est pas vide),
// chaque champ sommé.
std::vector<std::string> expressionsApercu(const ConfigModule& module, std::string_view tri);

struct IndexApercu {
  std::string table;
  std::string nom;  // idx_<table>_apercu
  std::vector<std::string> expressions;
};

// Un par module trié à l'ouverture par un nombre ou une date (tri d'ouverture couvert).
std::vector<IndexApercu> indexApercu();

}  // namespace korvan::detail

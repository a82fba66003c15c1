// Essais seulement : lancer un outil Linux (poppler, zbar…) et lire sa sortie, même depuis
// l'exécutable Windows des essais sous Wine, où l'outil tourne côté Linux (Wine lance les
// programmes Linux ; la sortie revient par un fichier). Couture de plate-forme :
// commande_linux_posix.cpp et commande_linux_windows.cpp.
#pragma once

#include <filesystem>
#include <string>

namespace korvan::essai {

struct SortieCommande {
  int code = -1;      // code de sortie de l'interpréteur ; -1 : pas lancé ou délai dépassé
  std::string texte;  // sortie standard
};

// `commande` est donnée à /bin/sh -c (arguments déjà protégés par l'appelant).
SortieCommande commandeLinux(const std::string& commande);

// Chemin d'un fichier tel que les outils Linux le voient.
std::string cheminPourLinux(const std::filesystem::path& chemin);

}  // namespace korvan::essai

// Ressources de l'interface intégrées à l'exécutable : chaque fichier de l'interface
// construite, compressé en Brotli à la construction, retrouvé par son chemin. Rien n'est
// jamais écrit sur le disque ; chaque lecture décompresse. Sûr entre fils (données constantes).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

struct RessourceDecompressee {
  std::string octets;
  std::string typeMedia;
};

// "/" (et le chemin vide) donnent "/index.html" ; un chemin absent de la table donne nullopt.
std::optional<RessourceDecompressee> trouverRessource(std::string_view chemin);

// Recherche injectable : trouverRessource dans le programme, une table en mémoire en essai.
using RechercheRessource = std::function<std::optional<RessourceDecompressee>(std::string_view chemin)>;

struct InfoRessource {
  std::string chemin;
  std::size_t tailleBrute;
  std::size_t tailleCompressee;
};
std::vector<InfoRessource> listerRessources();

}  // namespace korvan

// Type de média d'un fichier d'après son extension (comparée sans tenir compte de la casse).
// Partagé par l'empaqueteur de ressources et le service des fichiers. Fonction pure.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

std::string typeMediaPourChemin(std::string_view chemin);

}  // namespace korvan

// Règle de nettoyage des noms de fichiers et de dossiers écrits par l'application :
// le résultat ne contient ni séparateur de chemin ni « .. », donc ne sort jamais du dossier
// où on le joint. Fonction pure, sûre entre fils.
#pragma once

#include <string>
#include <string_view>

namespace korvan {

std::string nettoyerNomDossier(std::string_view texte, std::string_view defaut);

}  // namespace korvan

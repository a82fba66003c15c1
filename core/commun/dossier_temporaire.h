// Dossier temporaire neuf, au nom imprévisible, créé sous le dossier temporaire du système
// (essais, bancs, fichiers intermédiaires). Portable : le nom vient de la source aléatoire et
// la création échoue si le dossier existe déjà.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvan {

// Lance std::filesystem::filesystem_error si aucun dossier n'a pu être créé.
std::filesystem::path creerDossierTemporaire(std::string_view prefixe);

}  // namespace korvan

// Textes JSON des cinq définitions de modules (modules/module1.json … module5.json), copiés
// dans l'exécutable à la construction : rien n'est lu dans modules/ à l'exécution.
// Données constantes : sûres depuis n'importe quel fil.
#pragma once

#include <span>
#include <string_view>

namespace korvan {

// Dans l'ordre module1..module5.
std::span<const std::string_view> definitionsIntegrees();

}  // namespace korvan

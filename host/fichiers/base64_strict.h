// Décodage Base64 strict (alphabet standard) des contenus envoyés par l'interface :
// blancs ASCII ignorés, arrêt au premier « = », tout autre caractère refusé. Fonction pure.
#pragma once

#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

// Échec : « Caractère base64 invalide ».
Resultat<std::string> decoderBase64Strict(std::string_view texte);

}  // namespace korvan

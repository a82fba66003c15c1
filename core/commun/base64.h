// Base64 (alphabet standard) du projet, une seule fois. Décodage strict des contenus envoyés
// par l'interface (fichiers, images en data URL) : blancs ASCII ignorés, arrêt au premier
// « = », tout autre caractère refusé. Encodage avec remplissage « = », sans fin de ligne.
// Fonctions pures, sûres entre fils.
#pragma once

#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

// Échec : « Caractère base64 invalide ».
Resultat<std::string> decoderBase64Strict(std::string_view texte);

std::string encoderBase64(std::string_view octets);

}  // namespace korvan

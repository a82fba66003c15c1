#include "core/commun/dossier_temporaire.h"

#include <string>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"

namespace korvan {

std::filesystem::path creerDossierTemporaire(std::string_view prefixe) {
  const auto base = std::filesystem::temp_directory_path();
  for (int essai = 0;; ++essai) {
    auto chemin = base / (std::string(prefixe) + encoderHex(octetsAleatoires(8)));
    std::error_code ec;
    // create_directory renvoie faux si le dossier existait : on en tire un autre nom.
    if (std::filesystem::create_directory(chemin, ec)) return chemin;
    if (ec && essai >= 8)
      throw std::filesystem::filesystem_error("création du dossier temporaire", chemin, ec);
  }
}

}  // namespace korvan

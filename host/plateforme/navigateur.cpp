#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/navigateur.h"

namespace korvan {

std::vector<std::string> argumentsEdge(const DemandeFenetreNavigateur& d) {
  return {
      "--app=" + d.adresse,
      "--user-data-dir=" + systeme::cheminUtf8(d.dossierProfil),
      "--window-size=" + std::to_string(d.largeur) + "," + std::to_string(d.hauteur),
      // Profil neuf : ni page d'accueil, ni question sur le navigateur par défaut, ni
      // proposition de traduire une page française.
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-features=Translate",
  };
}

}  // namespace korvan

// Plate-forme de test : environnement en mémoire, dossier temporaire choisi, lancements
// enregistrés au lieu d'être exécutés. Non sûre entre fils (un test, un fil).
#pragma once

#include <map>
#include <vector>

#include "host/plateforme/plateforme.h"

namespace korvan {

class PlateformeMemoire final : public Plateforme {
 public:
  std::map<std::string, std::string, std::less<>> env;
  std::filesystem::path temporaire = "/tmp";
  mutable std::vector<std::string> ouvertures;
  bool lancementEchoue = false;

  std::optional<std::string> variable(std::string_view nom) const override {
    auto it = env.find(nom);
    if (it == env.end() || it->second.empty()) return std::nullopt;
    return it->second;
  }
  std::filesystem::path dossierTemporaire() const override { return temporaire; }
  Resultat<void> ouvrirAvecProgrammeParDefaut(const std::string& cible) const override {
    if (lancementEchoue) return erreur(CodeErreur::Interne, "No such file or directory");
    ouvertures.push_back(cible);
    return {};
  }
};

}  // namespace korvan

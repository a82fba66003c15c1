// Démarrage du processus : lecture des options de la ligne de commande et construction du
// contexte de l'application sur un fil à pile de 8 Mio. Appelé une fois, depuis main().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan {

inline constexpr std::uint16_t kPortServeDefaut = 47810;

struct OptionsLancement {
  bool serve = false;
  std::uint16_t port = kPortServeDefaut;
  std::optional<std::filesystem::path> dossierDonnees;
  bool autoTest = false;
};

// Erreur : message français d'usage.
Resultat<OptionsLancement> lireOptions(const std::vector<std::string>& arguments);

// Exécute `travail` sur un fil créé avec une pile de 8 Mio et attend sa fin.
// Erreur (code Interne) : le fil n'a pas pu être créé.
Resultat<void> executerSurFilGrandePile(const std::function<void()>& travail);

}  // namespace korvan

// Couche plate-forme : seul point d'accès du programme aux variables d'environnement, au
// dossier temporaire et au lancement du programme par défaut. Les tests la remplacent par
// une plate-forme en mémoire. plateformeSysteme() est sûre entre fils (lecture seule).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

class Plateforme {
 public:
  virtual ~Plateforme() = default;
  // Valeur d'une variable d'environnement ; absente ou vide → nullopt.
  virtual std::optional<std::string> variable(std::string_view nom) const = 0;
  virtual std::filesystem::path dossierTemporaire() const = 0;
  // Ouvre un fichier ou une adresse avec le programme par défaut, par un vecteur
  // d'arguments (jamais par un interpréteur de commandes). Échec : description du système.
  virtual Resultat<void> ouvrirAvecProgrammeParDefaut(const std::string& cible) const = 0;
};

Plateforme& plateformeSysteme();

// Dossier « Documents » : KORVAN_DOCUMENTS_DIR, sinon USERPROFILE/Documents, sinon
// LOCALAPPDATA, sinon le dossier de documents XDG (~/Documents), sinon le dossier temporaire.
// Les variables KORVAN_* passent là où le système réécrit les siennes (Wine remplace
// USERPROFILE et LOCALAPPDATA au lancement de tout processus).
std::filesystem::path dossierDocuments(const Plateforme& plateforme);

// Données locales de l'application (fichier d'état du serveur d'équipe) : KORVAN_LOCAL_DATA_DIR,
// sinon LOCALAPPDATA, sinon XDG_DATA_HOME, sinon ~/.local/share, sinon le dossier temporaire.
std::filesystem::path dossierDonneesLocales(const Plateforme& plateforme);

// Dossier de la base : `dossierDemande` (--data-dir) s'il est donné, sinon KORVAN_DATA_DIR,
// sinon les données locales + « KORVAN/com.korvan.tavelor ».
std::filesystem::path dossierDonneesApplication(const Plateforme& plateforme,
                                                const std::optional<std::filesystem::path>& dossierDemande);

}  // namespace korvan

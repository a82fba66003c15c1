// Un programme, une fenêtre, une base : pour un dossier de données, une seule instance tient
// le verrou « instance.verrou » (exclusif, rendu par le système à la mort du processus, même
// brutale). Une fois son serveur à l'écoute, elle publie « instance.json » (port et clé
// aléatoire, fichier privé du profil de l'utilisateur) ; une seconde instance lit ce fichier
// et demande à la première, en boucle locale et avec la clé, d'ouvrir (ou de ramener) sa
// fenêtre, puis s'arrête sans toucher la base.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/commun/resultat.h"

namespace korvan {

class VerrouInstance {
 public:
  ~VerrouInstance();
  VerrouInstance(const VerrouInstance&) = delete;
  VerrouInstance& operator=(const VerrouInstance&) = delete;

  // Publie le port et la clé de la première instance (remplacement atomique).
  Resultat<void> publier(std::uint16_t port, const std::string& cle) const;

  struct Acces;  // construction réservée à prendreVerrouInstance

 private:
  friend Resultat<std::unique_ptr<VerrouInstance>> prendreVerrouInstance(const std::filesystem::path&);
  VerrouInstance(std::filesystem::path dossier, std::intptr_t poignee);
  std::filesystem::path dossier_;
  std::intptr_t poignee_;
};

// Verrou pris : l'objet (à garder jusqu'à la fin). nullptr : une autre instance le tient.
// Erreur : dossier de données impossible à créer ou verrou illisible (texte français).
Resultat<std::unique_ptr<VerrouInstance>> prendreVerrouInstance(const std::filesystem::path& dossierDonnees);

// Demande à l'instance en cours d'ouvrir une fenêtre. Elle démarre peut-être encore (fichier
// pas encore publié, serveur pas encore à l'écoute) : nouvel essai jusqu'à `delai`.
// Erreur : message français pour l'utilisateur.
Resultat<void> demanderFenetreAInstance(const std::filesystem::path& dossierDonnees,
                                        std::chrono::milliseconds delai = std::chrono::seconds(15));

}  // namespace korvan

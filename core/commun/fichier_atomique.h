// Écriture atomique d'un fichier en flux : les octets vont dans un fichier temporaire voisin
// (même dossier, donc même disque), synchronisé puis renommé sur la cible, et le dossier est
// synchronisé à son tour (remplacerFichier de la couture de plate-forme). La cible est soit l'ancienne, soit la nouvelle en entier, jamais un
// mélange ni un fichier tronqué, même après une coupure de courant. Abandonné (erreur, ou
// objet détruit sans valider) : le temporaire est effacé. Un objet sert à un seul fil.
// Chaque étape passe par fautes_fichiers.h (essais).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "core/commun/resultat.h"

namespace korvan {

class FichierAtomique {
 public:
  // Crée le temporaire à côté de `cible` (droits 0600 quand `prive`). Erreur (Interne) : le
  // message du système en français (« disque plein », « accès refusé »…).
  static Resultat<FichierAtomique> creer(const std::filesystem::path& cible, bool prive = false);

  FichierAtomique(FichierAtomique&& autre) noexcept;
  FichierAtomique& operator=(FichierAtomique&&) = delete;
  FichierAtomique(const FichierAtomique&) = delete;
  ~FichierAtomique();

  Resultat<void> ecrire(std::span<const std::uint8_t> octets);
  Resultat<void> ecrire(std::string_view texte);
  // fsync, renommage sur la cible, fsync du dossier.
  Resultat<void> valider();

 private:
  FichierAtomique(std::filesystem::path cible, std::filesystem::path temporaire, void* flux);
  void fermer() noexcept;
  void abandonner() noexcept;

  std::filesystem::path cible_;
  std::filesystem::path temporaire_;
  void* flux_ = nullptr;  // le flux du temporaire (détail du .cpp)
};

// Écrit `octets` d'un coup, atomiquement.
Resultat<void> ecrireFichierAtomique(const std::filesystem::path& cible, std::string_view octets, bool prive = false);

}  // namespace korvan

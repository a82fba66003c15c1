// Verrou exclusif d'instance : un fichier voisin de la base, verrouillé (flock, LockFileEx) tant que la
// base est ouverte, pour qu'une seconde instance du programme soit refusée au lieu d'écrire
// en même temps. Le noyau libère le verrou à la mort du processus, même par SIGKILL.
// Objet à propriétaire unique, non partagé entre fils.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/commun/resultat.h"

namespace korvan::detail {

class VerrouFichier {
 public:
  // Erreurs : Interne avec le texte du système (création impossible) ou Conflit (déjà pris).
  static Resultat<VerrouFichier> prendre(const std::filesystem::path& chemin);

  VerrouFichier(VerrouFichier&& autre) noexcept;
  VerrouFichier& operator=(VerrouFichier&& autre) noexcept;
  VerrouFichier(const VerrouFichier&) = delete;
  VerrouFichier& operator=(const VerrouFichier&) = delete;
  ~VerrouFichier();

 private:
  explicit VerrouFichier(std::intptr_t poignee) : poignee_(poignee) {}
  std::intptr_t poignee_ = -1;
};

}  // namespace korvan::detail

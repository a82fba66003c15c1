/*
 * Holds an exclusive file lock for as long as one object lives, passing the handle along on moves
 * so that a single owner closes it.
 */
#include "core/store/detail/verrou_fichier.h"

#include <utility>

#include "core/commun/plateforme/systeme.h"

namespace korvan::detail {

Resultat<VerrouFichier> VerrouFichier::prendre(const std::filesystem::path& chemin) {
  auto poignee = systeme::prendreVerrou(chemin);
  if (!poignee) return poignee.err();
  return VerrouFichier(poignee.valeur());
}

// The source is left with -1, so its destructor cannot release the moved lock.
VerrouFichier::VerrouFichier(VerrouFichier&& autre) noexcept : poignee_(std::exchange(autre.poignee_, -1)) {}

VerrouFichier& VerrouFichier::operator=(VerrouFichier&& autre) noexcept {
  if (this != &autre) {
    // The lock already held is released before the other is taken over.
    systeme::fermerVerrou(poignee_);
    poignee_ = std::exchange(autre.poignee_, -1);
  }
  return *this;
}

VerrouFichier::~VerrouFichier() { systeme::fermerVerrou(poignee_); }

}  // namespace korvan::detail

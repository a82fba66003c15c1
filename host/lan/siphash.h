// SipHash (Aumasson et Bernstein) : fonction pseudo-aléatoire à clé de 128 bits et sortie de
// 64 bits. Le serveur du réseau local en tire ses jetons de session (variante 1-3) ; la
// variante 2-4 ne sert qu'à vérifier l'implémentation contre les vecteurs de référence.
// Fonctions pures, sûres entre fils.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvan {

struct CleSipHash {
  std::uint64_t k0 = 0;  // octets 0 à 7 de la clé, petit-boutiste
  std::uint64_t k1 = 0;  // octets 8 à 15
};

// `tours` de compression par bloc de 8 octets, `toursFinaux` de finalisation.
std::uint64_t sipHash(const CleSipHash& cle, const void* donnees, std::size_t taille, int tours, int toursFinaux) noexcept;

inline std::uint64_t sipHash13(const CleSipHash& cle, const void* donnees, std::size_t taille) noexcept {
  return sipHash(cle, donnees, taille, 1, 3);
}
inline std::uint64_t sipHash24(const CleSipHash& cle, const void* donnees, std::size_t taille) noexcept {
  return sipHash(cle, donnees, taille, 2, 4);
}

}  // namespace korvan

/*
 * Computes a keyed 64-bit hash by mixing the message into four words, one 8-byte block at a time.
 * Each block is XORed into v3 before the rounds and into v0 after them; a last block, present even
 * for an empty message, carries the leftover bytes and the length.
 */
#include "host/lan/siphash.h"

namespace korvan {
namespace {

// b must stay between 1 and 63, since a shift by 64 is undefined.
constexpr std::uint64_t rotl(std::uint64_t x, int b) noexcept { return (x << b) | (x >> (64 - b)); }

// n is at most 8; 0 gives 0.
std::uint64_t lirePetitBoutiste(const unsigned char* p, std::size_t n) noexcept {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

struct Etat {
  std::uint64_t v0, v1, v2, v3;
  void tour() noexcept {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
};

}  // namespace

std::uint64_t sipHash(const CleSipHash& cle, const void* donnees, std::size_t taille, int tours,
                      int toursFinaux) noexcept {
  Etat e{cle.k0 ^ 0x736f6d6570736575ull, cle.k1 ^ 0x646f72616e646f6dull, cle.k0 ^ 0x6c7967656e657261ull,
         cle.k1 ^ 0x7465646279746573ull};
  const auto* p = static_cast<const unsigned char*>(donnees);
  // For 19 bytes: 16 here, 3 left over.
  const std::size_t complets = taille - taille % 8;
  for (std::size_t i = 0; i < complets; i += 8) {
    const std::uint64_t m = lirePetitBoutiste(p + i, 8);
    e.v3 ^= m;
    for (int t = 0; t < tours; ++t) e.tour();
    e.v0 ^= m;
  }
  // Dernier bloc : octets restants, longueur (mod 256) dans l'octet de poids fort.
  const std::uint64_t m = lirePetitBoutiste(p + complets, taille % 8) | (static_cast<std::uint64_t>(taille & 0xFF) << 56);
  e.v3 ^= m;
  for (int t = 0; t < tours; ++t) e.tour();
  e.v0 ^= m;
  e.v2 ^= 0xFF;
  for (int t = 0; t < toursFinaux; ++t) e.tour();
  return e.v0 ^ e.v1 ^ e.v2 ^ e.v3;
}

}  // namespace korvan

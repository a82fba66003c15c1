/*
 * Gets random bytes from the platform layer and shapes 16 of them into a version 4 UUID, written
 * as hyphenated hex.
 */
#include "core/commun/aleatoire.h"

#include <span>

#include "core/commun/hex.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan {

void remplirAleatoire(void* tampon, std::size_t n) { systeme::remplirAleatoire(tampon, n); }

std::vector<std::uint8_t> octetsAleatoires(std::size_t n) {
  std::vector<std::uint8_t> octets(n);
  remplirAleatoire(octets.data(), n);
  return octets;
}

std::string uuidV4() {
  std::uint8_t o[16];
  remplirAleatoire(o, sizeof o);
  // Forces the high four bits to 4, the version: 0xAB becomes 0x4B.
  o[6] = static_cast<std::uint8_t>((o[6] & 0x0F) | 0x40);
  // Sets the top two bits to 10, the variant: 0xFF becomes 0xBF.
  o[8] = static_cast<std::uint8_t>((o[8] & 0x3F) | 0x80);
  // Groupes de 4, 2, 2, 2 et 6 octets séparés par des tirets.
  const std::span<const std::uint8_t> octets(o);
  std::string s;
  s.reserve(36);
  ajouterHex(s, octets.subspan(0, 4));
  for (const std::size_t debut : {4u, 6u, 8u}) {
    s.push_back('-');
    ajouterHex(s, octets.subspan(debut, 2));
  }
  s.push_back('-');
  ajouterHex(s, octets.subspan(10, 6));
  return s;
}

}  // namespace korvan

/*
 * Converts between bytes and hexadecimal text. Both encoders go through ajouterHex, and the
 * decoder relies on valeurHex for each digit.
 */
#include "core/commun/hex.h"

namespace korvan {
namespace {

constexpr char kChiffres[] = "0123456789abcdef";

}  // namespace

void ajouterHex(std::string& sortie, std::span<const std::uint8_t> octets) {
  sortie.reserve(sortie.size() + octets.size() * 2);
  for (const std::uint8_t o : octets) {
    // High half first: 0xab gives index 10, then 11, hence "ab".
    sortie.push_back(kChiffres[o >> 4]);
    sortie.push_back(kChiffres[o & 0x0F]);
  }
}

std::string encoderHex(std::span<const std::uint8_t> octets) {
  std::string s;
  ajouterHex(s, octets);
  return s;
}

std::string encoderHex(std::string_view octets) {
  return encoderHex(std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
}

// Compares explicit ranges, so the result does not depend on the locale.
int valeurHex(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An empty text gives an empty vector, not nullopt. One bad digit discards the whole result,
// including the bytes already decoded.
std::optional<std::vector<std::uint8_t>> decoderHex(std::string_view texte) {
  if (texte.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> octets;
  octets.reserve(texte.size() / 2);
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int fort = valeurHex(texte[i]);
    const int faible = valeurHex(texte[i + 1]);
    if (fort < 0 || faible < 0) return std::nullopt;
    octets.push_back(static_cast<std::uint8_t>((fort << 4) | faible));
  }
  return octets;
}

}  // namespace korvan

/*
 * Converts between bytes and base64 text, both carried in strings. Decoding gathers 6 bits per
 * character and emits a byte whenever 8 are available; encoding takes 3 bytes at a time and pads
 * the last group.
 */
#include "core/commun/base64.h"

namespace korvan {
namespace {

int valeurBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

Resultat<std::string> decoderBase64Strict(std::string_view texte) {
  std::string octets;
  octets.reserve(texte.size() / 4 * 3 + 3);
  std::uint32_t accu = 0;
  int bits = 0;
  for (const char c : texte) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') continue;
    if (c == '=') break;
    const int v = valeurBase64(c);
    if (v < 0) return erreur(CodeErreur::Invalide, "Caractère base64 invalide");
    // "TWE=" gives 19, then 19 * 64 + 22 = 1238 with 12 bits; shifting by 4 yields 77, "M". "E"
    // then completes 97, "a". Older bits may overflow harmlessly, as only the low ones are read.
    accu = (accu << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      octets.push_back(static_cast<char>((accu >> bits) & 0xFF));
    }
  }
  // Les bits d'un dernier groupe incomplet qui ne forment pas un octet sont abandonnés.
  return octets;
}

}  // namespace korvan

namespace korvan {

std::string encoderBase64(std::string_view octets) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string sortie;
  // Four characters per group of three bytes, rounded up: 4 bytes reserve 8.
  sortie.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Without the unsigned char step, a byte above 0x7F could be sign-extended and corrupt its
  // neighbours.
  const auto octet = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(octets[k])); };
  for (; i + 3 <= octets.size(); i += 3) {
    const std::uint32_t v = (octet(i) << 16) | (octet(i + 1) << 8) | octet(i + 2);
    sortie.push_back(kAlphabet[(v >> 18) & 63]);
    sortie.push_back(kAlphabet[(v >> 12) & 63]);
    sortie.push_back(kAlphabet[(v >> 6) & 63]);
    sortie.push_back(kAlphabet[v & 63]);
  }
  const std::size_t reste = octets.size() - i;
  if (reste > 0) {
    // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==".
    std::uint32_t v = octet(i) << 16;
    if (reste == 2) v |= octet(i + 1) << 8;
    sortie.push_back(kAlphabet[(v >> 18) & 63]);
    sortie.push_back(kAlphabet[(v >> 12) & 63]);
    sortie.push_back(reste == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    sortie.push_back('=');
  }
  return sortie;
}

}  // namespace korvan

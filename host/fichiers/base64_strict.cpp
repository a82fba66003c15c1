/*
 * Turns Base64 text into bytes by pushing 6 bits per character into an accumulator and taking out
 * a byte whenever 8 are available.
 */
#include "host/fichiers/base64_strict.h"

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
    accu = (accu << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    // With "TWE=", T and W give 12 bits: 0x4D comes out and 4 stay. E makes 10: 0x61 comes out, 2
    // stay and are dropped at the equals sign.
    if (bits >= 8) {
      bits -= 8;
      octets.push_back(static_cast<char>((accu >> bits) & 0xFF));
    }
  }
  // Les bits d'un dernier groupe incomplet qui ne forment pas un octet sont abandonnés.
  return octets;
}

}  // namespace korvan

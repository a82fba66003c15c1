#include "core/commun/aleatoire.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace korvan {

void remplirAleatoire(void* tampon, std::size_t n) {
  auto* octets = static_cast<std::uint8_t*>(tampon);
  std::size_t lus = 0;
  while (lus < n) {
    const ssize_t r = getrandom(octets + lus, n - lus, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      std::fputs("Source aléatoire du système indisponible\n", stderr);
      std::abort();
    }
    lus += static_cast<std::size_t>(r);
  }
}

std::vector<std::uint8_t> octetsAleatoires(std::size_t n) {
  std::vector<std::uint8_t> octets(n);
  remplirAleatoire(octets.data(), n);
  return octets;
}

std::string uuidV4() {
  std::uint8_t o[16];
  remplirAleatoire(o, sizeof o);
  o[6] = static_cast<std::uint8_t>((o[6] & 0x0F) | 0x40);
  o[8] = static_cast<std::uint8_t>((o[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(kHex[o[i] >> 4]);
    s.push_back(kHex[o[i] & 0x0F]);
  }
  return s;
}

}  // namespace korvan

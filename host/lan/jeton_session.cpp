#include "host/lan/jeton_session.h"

#include "core/commun/aleatoire.h"

namespace korvan {
namespace {

void ecrirePetitBoutiste(unsigned char* p, std::uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::atomic<std::uint64_t> g_compteur{0};

}  // namespace

std::string jetonSession(CleSipHash& cle, std::atomic<std::uint64_t>& compteur, std::uint64_t maintenant_ms) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string jeton(64, '0');
  for (std::uint64_t bloc = 0; bloc < 4; ++bloc) {
    cle.k0 += 1;
    unsigned char message[24];
    ecrirePetitBoutiste(message, maintenant_ms);
    ecrirePetitBoutiste(message + 8, compteur.fetch_add(1) + 1);
    ecrirePetitBoutiste(message + 16, bloc);
    const std::uint64_t h = sipHash13(cle, message, sizeof message);
    for (int i = 0; i < 16; ++i) jeton[bloc * 16 + static_cast<std::size_t>(i)] = kHex[(h >> (60 - 4 * i)) & 0xF];
  }
  return jeton;
}

std::string nouveauJetonSession(std::uint64_t maintenant_ms) {
  thread_local CleSipHash cle = [] {
    CleSipHash c;
    remplirAleatoire(&c.k0, sizeof c.k0);
    remplirAleatoire(&c.k1, sizeof c.k1);
    return c;
  }();
  return jetonSession(cle, g_compteur, maintenant_ms);
}

bool egalesTempsConstant(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    difference = static_cast<unsigned char>(difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return difference == 0;
}

}  // namespace korvan

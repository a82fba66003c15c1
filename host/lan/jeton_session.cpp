/*
 * Makes session tokens by hashing the time, a counter and a block index under a random key.
 * jetonSession does the calculation and advances both the key and the counter it is given;
 * nouveauJetonSession supplies a key per thread and the counter shared by the process.
 */
#include "host/lan/jeton_session.h"

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"

namespace korvan {
namespace {

void ecrirePetitBoutiste(unsigned char* p, std::uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::atomic<std::uint64_t> g_compteur{0};

}  // namespace

std::string jetonSession(CleSipHash& cle, std::atomic<std::uint64_t>& compteur, std::uint64_t maintenant_ms) {
  // Chaque bloc en 16 chiffres, poids fort d'abord : ses 8 octets gros-boutistes.
  std::uint8_t octets[32];
  for (std::uint64_t bloc = 0; bloc < 4; ++bloc) {
    cle.k0 += 1;
    unsigned char message[24];
    ecrirePetitBoutiste(message, maintenant_ms);
    // fetch_add returns the old value, hence the + 1. Threads draw distinct values, and one token
    // uses four.
    ecrirePetitBoutiste(message + 8, compteur.fetch_add(1) + 1);
    ecrirePetitBoutiste(message + 16, bloc);
    const std::uint64_t h = sipHash13(cle, message, sizeof message);
    for (std::size_t i = 0; i < 8; ++i) octets[bloc * 8 + i] = static_cast<std::uint8_t>(h >> (56 - 8 * i));
  }
  return encoderHex(octets);
}

std::string nouveauJetonSession(std::uint64_t maintenant_ms) {
  // Filled once, on the thread's first call, then kept.
  thread_local CleSipHash cle = [] {
    CleSipHash c;
    remplirAleatoire(&c.k0, sizeof c.k0);
    remplirAleatoire(&c.k1, sizeof c.k1);
    return c;
  }();
  return jetonSession(cle, g_compteur, maintenant_ms);
}

}  // namespace korvan

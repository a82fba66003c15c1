/*
 * Picks the IPv4 address to announce from a list of interfaces and writes it in dotted form.
 */
#include "host/lan/adresse_locale.h"

namespace korvan {
namespace {

bool estUtilisable(const InterfaceReseau& i) {
  if (!i.active || i.boucle) return false;
  const std::uint32_t a = i.ipv4;
  if ((a >> 24) == 127) return false;
  if (a == 0) return false;
  if ((a >> 16) == 0xA9FE) return false;  // 169.254.0.0/16 : adresse auto-attribuée
  return true;
}

// The 20-bit shift keeps twelve bits, so 0xAC1 covers 172.16 to 172.31, while 172.32 gives 0xAC2.
bool estPrivee(std::uint32_t a) {
  return (a >> 24) == 10 || (a >> 20) == 0xAC1 || (a >> 16) == 0xC0A8;
}

}  // namespace

std::string choisirAdresseLocale(const std::vector<InterfaceReseau>& interfaces) {
  const InterfaceReseau* premiere = nullptr;
  for (const auto& i : interfaces) {
    if (!estUtilisable(i)) continue;
    if (estPrivee(i.ipv4)) return ipv4EnTexte(i.ipv4);
    // Kept as a fallback only; the scan goes on because a later private address still wins.
    if (premiere == nullptr) premiere = &i;
  }
  return premiere != nullptr ? ipv4EnTexte(premiere->ipv4) : "127.0.0.1";
}

std::string ipv4EnTexte(std::uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
         "." + std::to_string(a & 0xFF);
}

}  // namespace korvan

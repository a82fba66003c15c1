/*
 * Lists the machine's IPv4 addresses through getifaddrs, one entry per address, keeping interfaces
 * that are down or loopback but flagging them. A failed call gives an empty list.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

#include "host/lan/adresse_locale.h"

namespace korvan {

std::vector<InterfaceReseau> listerInterfaces() {
  std::vector<InterfaceReseau> resultat;
  ifaddrs* liste = nullptr;
  if (::getifaddrs(&liste) != 0) return resultat;
  // The list must go back through freeifaddrs; the guard does it even if push_back throws.
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> garde(liste, ::freeifaddrs);
  for (const ifaddrs* i = liste; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    InterfaceReseau r;
    r.nom = i->ifa_name != nullptr ? i->ifa_name : "";
    r.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
    r.active = (i->ifa_flags & IFF_UP) != 0;
    r.boucle = (i->ifa_flags & IFF_LOOPBACK) != 0;
    resultat.push_back(std::move(r));
  }
  return resultat;
}

}  // namespace korvan

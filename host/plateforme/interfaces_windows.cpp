/*
 * Lists the machine's IPv4 addresses through GetAdaptersAddresses, one entry per unicast address,
 * so an adapter with two addresses appears twice under the same name. Adapters that are down or
 * loopback are kept and flagged, and a failure gives an empty list.
 */
#include <winsock2.h>
#include <iphlpapi.h>
#include <ws2tcpip.h>

#include <vector>

#include "host/lan/adresse_locale.h"

namespace korvan {

// GetAdaptersAddresses : deux appels au plus (le premier donne la taille voulue).
std::vector<InterfaceReseau> listerInterfaces() {
  std::vector<InterfaceReseau> resultat;
  ULONG taille = 16 * 1024;
  std::vector<unsigned char> tampon;
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  // When the buffer is too small the call writes the needed size into taille, and the next pass
  // resizes to it. A further try covers an adapter list that grew in between.
  for (int essai = 0; essai < 3 && rc == ERROR_BUFFER_OVERFLOW; ++essai) {
    tampon.resize(taille);
    rc = GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                              nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()), &taille);
  }
  if (rc != NO_ERROR) return resultat;
  // The entries are linked by pointers into tampon, which must stay alive and unresized during the
  // walk.
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(tampon.data()); a != nullptr; a = a->Next) {
    for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
      if (u->Address.lpSockaddr == nullptr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
      InterfaceReseau r;
      r.nom = a->AdapterName != nullptr ? a->AdapterName : "";
      r.ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr)->sin_addr.s_addr);
      r.active = a->OperStatus == IfOperStatusUp;
      r.boucle = a->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
      resultat.push_back(std::move(r));
    }
  }
  return resultat;
}

}  // namespace korvan

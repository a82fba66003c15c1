// Adresse du réseau local annoncée aux collaborateurs : la première adresse IPv4 utilisable
// des interfaces de la machine, les plages privées d'abord. Aucun socket n'est ouvert vers
// l'extérieur : on lit seulement la liste des interfaces. Fonctions sûres entre fils.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvan {

struct InterfaceReseau {
  std::string nom;
  std::uint32_t ipv4 = 0;  // ordre de l'hôte : 10.1.2.3 = 0x0A010203
  bool active = true;      // IFF_UP
  bool boucle = false;     // IFF_LOOPBACK
};

// Adresses IPv4 des interfaces (getifaddrs, GetAdaptersAddresses : couture de plate-forme), dans l'ordre du système ; vide en cas d'échec.
std::vector<InterfaceReseau> listerInterfaces();

// Utilisable : interface active, pas de boucle locale, ni 127.x, ni 0.0.0.0, ni 169.254.x.
// La première privée (10/8, 172.16/12, 192.168/16) l'emporte, sinon la première utilisable,
// sinon « 127.0.0.1 ».
std::string choisirAdresseLocale(const std::vector<InterfaceReseau>& interfaces);

std::string ipv4EnTexte(std::uint32_t ipv4);

}  // namespace korvan

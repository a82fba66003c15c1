// Bornes d'une fiche de module, les mêmes partout où une fiche entre (pont, réseau local,
// import CSV, paquet de synchronisation, restauration) : un seul collaborateur ne peut ni
// gonfler chaque instantané servi aux autres, ni empoisonner la poussée du poste. Une fiche
// d'atelier réelle fait quelques centaines d'octets et une vingtaine de champs.
// Fonction pure, sûre entre fils.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "core/commun/json.h"

namespace korvan {

inline constexpr std::size_t kTailleFicheMax = 64u * 1024u;  // octets du JSON compact
inline constexpr std::size_t kLongueurChampMax = 20000;      // caractères d'un texte
inline constexpr std::size_t kChampsFicheMax = 500;          // membres d'un objet
inline constexpr std::size_t kProfondeurFicheMax = 16;       // objets et tableaux imbriqués

// Message français du refus quand la fiche dépasse une borne ; rien quand elle les tient.
std::optional<std::string> refusTailleFiche(const Json& fiche);

}  // namespace korvan

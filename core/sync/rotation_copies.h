// Noms et rotation des copies de sécurité. Règles pures : sûres entre fils.
//
// Nom : « ztr-copie-AAAAMMJJ-HHMMSS.korvan-copie », l'instant de la copie en UTC. Rotation :
// de la plus récente à la plus ancienne, on garde la plus récente de chacun des 7 derniers
// jours qui ont une copie, de chacune des 4 dernières semaines (ISO 8601) et de chacun des 12
// derniers mois ; toute autre copie de ce nom est à effacer. Un fichier d'un autre nom n'est
// jamais touché.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

inline constexpr std::size_t kCopiesQuotidiennes = 7;
inline constexpr std::size_t kCopiesHebdomadaires = 4;
inline constexpr std::size_t kCopiesMensuelles = 12;

std::string nomFichierCopie(std::int64_t ms);
// L'instant (ms, à la seconde) d'un nom de copie, ou rien si le nom n'en est pas un.
std::optional<std::int64_t> instantDeNomCopie(std::string_view nom);

// Les noms de `noms` à effacer (les autres noms ne sont jamais rendus).
std::vector<std::string> copiesAEffacer(const std::vector<std::string>& noms);

}  // namespace korvan

// Lecture d'un instant ISO-8601 UTC « AAAA-MM-JJTHH:MM:SS.mmmZ » (la forme écrite par
// isoDepuisMs) en millisecondes depuis 1970. Fonction pure : sûre entre fils.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvan::detail {

// nullopt pour tout texte qui n'a pas exactement cette forme.
std::optional<std::int64_t> msDepuisIso(std::string_view iso);

}  // namespace korvan::detail

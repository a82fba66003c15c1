/*
 * Parses a fixed-width UTC timestamp by checking its separators, reading digits at known offsets,
 * then counting days since 1970.
 */
#include "core/store/detail/instant.h"

#include <chrono>

namespace korvan::detail {
namespace {

// Does no bounds check: the caller must have verified the length first.
bool chiffres(std::string_view s, std::size_t debut, std::size_t n, int& valeur) {
  valeur = 0;
  for (std::size_t i = debut; i < debut + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    valeur = valeur * 10 + (s[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> msDepuisIso(std::string_view s) {
  // The size test comes first, so the indexing after it stays in range.
  if (s.size() != 24 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
      s[19] != '.' || s[23] != 'Z')
    return std::nullopt;
  int an, mois, jour, h, mi, se, ms;
  if (!chiffres(s, 0, 4, an) || !chiffres(s, 5, 2, mois) || !chiffres(s, 8, 2, jour) || !chiffres(s, 11, 2, h) ||
      !chiffres(s, 14, 2, mi) || !chiffres(s, 17, 2, se) || !chiffres(s, 20, 3, ms))
    return std::nullopt;
  if (mois < 1 || mois > 12 || jour < 1 || jour > 31 || h > 23 || mi > 59 || se > 59) return std::nullopt;
  // Même normalisation que timegm (31 février → 3 mars), sans dépendre du système.
  using namespace std::chrono;
  const sys_days date{year{an} / month{static_cast<unsigned>(mois)} / day{static_cast<unsigned>(jour)}};
  // Widening before the multiplication avoids 32-bit overflow for dates from 2038 on.
  // "1970-01-02T00:00:01.500Z" gives 1 * 86400 + 1 = 86401 s, hence 86401500 ms.
  const std::int64_t secondes = static_cast<std::int64_t>(date.time_since_epoch().count()) * 86400 + h * 3600 + mi * 60 + se;
  return secondes * 1000 + ms;
}

}  // namespace korvan::detail

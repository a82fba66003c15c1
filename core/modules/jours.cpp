/*
 * Converts a strict JJ/MM/AAAA text to a day number, and a day number back to a month number. Both
 * directions work on years that start in March, grouped in 400-year eras of 146097 days.
 */
#include "core/modules/jours.h"

#include "core/commun/texte.h"

namespace korvan {
namespace {

// Jours depuis le 01/01/1970 d'une date du calendrier grégorien (algorithme des jours civils).
std::int64_t joursCivils(std::int64_t a, unsigned m, unsigned j) {
  // January and February belong to the previous year, which puts the leap day last. For
  // 01/01/1970, a becomes 1969, ere 4, ae 369, ja 306 and je 135080; 584388 + 135080 - 719468
  // gives 0.
  a -= m <= 2;
  const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
  const auto ae = static_cast<unsigned>(a - ere * 400);
  const unsigned ja = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + j - 1;
  const unsigned je = ae * 365 + ae / 4 - ae / 100 + ja;
  return ere * 146097 + static_cast<std::int64_t>(je) - 719468;
}

bool bissextile(unsigned a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }

unsigned joursDuMois(unsigned a, unsigned m) {
  static constexpr unsigned kJours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && bissextile(a) ? 29 : kJours[m - 1];
}

bool chiffres(std::string_view t, std::size_t debut, std::size_t n, unsigned& valeur) {
  valeur = 0;
  for (std::size_t i = debut; i < debut + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    valeur = valeur * 10 + static_cast<unsigned>(t[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> jourDeDate(std::string_view texte) {
  // Les blancs autour sont ceux de \s (les mêmes que trim).
  const std::string_view t = rogner(texte);
  unsigned j = 0, m = 0, a = 0;
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return std::nullopt;
  if (!chiffres(t, 0, 2, j) || !chiffres(t, 3, 2, m) || !chiffres(t, 6, 4, a)) return std::nullopt;
  // The month is checked before joursDuMois runs, since that function indexes its table with m -
  // 1.
  if (m < 1 || m > 12 || a < 1900 || a > 2100 || j < 1 || j > joursDuMois(a, m)) return std::nullopt;
  return joursCivils(a, m, j);
}

std::int64_t moisDeJour(std::int64_t jour) {
  // Inverse des jours civils, réduit à l'année et au mois.
  const std::int64_t z = jour + 719468;
  // The adjustment makes the division round down for negative z. Day 0 gives ere 4, ae 369, ja
  // 306, mp 10, so January 1970 and the result 23640.
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const auto je = static_cast<unsigned>(z - ere * 146097);
  const unsigned ae = (je - je / 1460 + je / 36524 - je / 146096) / 365;
  const unsigned ja = je - (365 * ae + ae / 4 - ae / 100);
  const unsigned mp = (5 * ja + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t a = static_cast<std::int64_t>(ae) + ere * 400 + (m <= 2);
  return a * 12 + m - 1;
}

}  // namespace korvan

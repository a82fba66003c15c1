/*
 * Turns JSON values into finite doubles and turns computed doubles back into JSON numbers. Text is
 * trimmed, checked against the grammar by estDecimal, then read by from_chars; a refusal at any of
 * these steps ends as 0.0 rather than as an error. In the other direction, nombreJson cleans the
 * value through nombreNormalise before choosing between integer and decimal.
 */
#include "core/modules/nombre.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace korvan {
namespace {

// Up to this bound every integer has its own double, and the cast to int64_t in nombreJson cannot
// overflow.
constexpr double kEntierSurMax = 9007199254740992.0;  // 2^53

bool estBlancAscii(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool estChiffre(char c) { return c >= '0' && c <= '9'; }

// Grammaire acceptée : [+-]? (chiffres [. chiffres*] | . chiffres) ([eE] [+-]? chiffres)?
bool estDecimal(std::string_view t) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
  // Digits on both sides of the point share one count: "5." and ".5" pass, while "." or "+" alone
  // ends with zero and is refused.
  std::size_t chiffres = 0;
  while (i < n && estChiffre(t[i])) ++i, ++chiffres;
  if (i < n && t[i] == '.') {
    ++i;
    while (i < n && estChiffre(t[i])) ++i, ++chiffres;
  }
  if (chiffres == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exposant = 0;
    while (i < n && estChiffre(t[i])) ++i, ++exposant;
    if (exposant == 0) return false;
  }
  // Leftover characters refuse the whole text: "1 500" stops at i = 1 while n = 5.
  return i == n;
}

double texteVersNombre(std::string_view t) {
  while (!t.empty() && estBlancAscii(t.front())) t.remove_prefix(1);
  while (!t.empty() && estBlancAscii(t.back())) t.remove_suffix(1);
  // Past this test t holds at least one digit, so front() is valid below even though the input may
  // have been empty or blank.
  if (!estDecimal(t)) return 0.0;
  // from_chars ignore la locale (une locale française attendrait une virgule) mais refuse le
  // « + » initial et la forme « 5. » : on les retire avant lecture.
  if (t.front() == '+') t.remove_prefix(1);
  std::string copie(t);
  // "5." becomes "5" and "5.e3" becomes "5e3"; ".5" keeps its point because a digit follows.
  if (const auto point = copie.find('.'); point != std::string::npos &&
                                          (point + 1 == copie.size() || !estChiffre(copie[point + 1]))) {
    copie.erase(point, 1);
  }
  double valeur = 0.0;
  const auto [fin, ec] = std::from_chars(copie.data(), copie.data() + copie.size(), valeur);
  // A value too large for a double, such as "1e999", sets ec and gives 0.0.
  if (ec != std::errc{} || fin != copie.data() + copie.size()) return 0.0;
  return std::isfinite(valeur) ? valeur : 0.0;
}

}  // namespace

double versNombre(const Json& valeur) {
  if (valeur.is_number()) {
    const double x = valeur.get<double>();
    return std::isfinite(x) ? x : 0.0;
  }
  if (valeur.is_string()) return texteVersNombre(valeur.get_ref<const std::string&>());
  return 0.0;
}

double versNombre(const Json& fiche, std::string_view cle) {
  if (!fiche.is_object()) return 0.0;
  const auto it = fiche.find(cle);
  return it == fiche.end() ? 0.0 : versNombre(*it);
}

double nombreNormalise(double x) {
  if (!std::isfinite(x)) return 0.0;
  return x + 0.0;  // -0 devient +0
}

Json nombreJson(double x) {
  x = nombreNormalise(x);
  if (std::trunc(x) == x && std::fabs(x) <= kEntierSurMax) return Json(static_cast<std::int64_t>(x));
  return Json(x);
}

}  // namespace korvan

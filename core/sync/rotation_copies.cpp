/*
 * Converts between instants and backup file names, and chooses which backups to delete under
 * daily, weekly and monthly quotas. Instants are milliseconds since 1970 in UTC, reduced to whole
 * days by floor division and to dates by integer arithmetic. The selection parses the names, sorts
 * them newest first and marks what each quota keeps; a backup is listed for deletion when no quota
 * marked it.
 */
#include "core/sync/rotation_copies.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <utility>

namespace korvan {
namespace {

// nomFichierCopie repeats both parts in its format string, and the restoration code skips this
// prefix by its length: they have to change together.
constexpr std::string_view kPrefixe = "ztr-copie-";
constexpr std::string_view kSuffixe = ".korvan-copie";

// Jours depuis le 1970-01-01 d'une date civile (algorithme de H. Hinnant), et l'inverse.
std::int64_t joursDepuisCivil(std::int64_t a, unsigned m, unsigned j) {
  // Years are counted from March, so January and February belong to the previous one and the leap
  // day falls at the very end.
  a -= m <= 2;
  const std::int64_t ere = (a >= 0 ? a : a - 399) / 400;
  const unsigned aoe = static_cast<unsigned>(a - ere * 400);
  // Days since 1 March: 0 for 1 March, 31 for 1 April. Adding -3 to an unsigned wraps around and
  // gives m - 3 as intended.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + j - 1;
  const unsigned doe = aoe * 365 + aoe / 4 - aoe / 100 + doy;
  // 1970-01-01 gives era 4 and day 135080 within it: 4 * 146097 + 135080 - 719468 = 0.
  return ere * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t annee;
  unsigned mois, jour;
};
Civil civilDepuisJours(std::int64_t z) {
  z += 719468;
  const std::int64_t ere = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - ere * 146097);
  // Removes the leap days already elapsed before dividing by 365. For 135080: (135080 - 92 + 3 -
  // 0) / 365 = 369, which leads back to 1970.
  const unsigned aoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * aoe + aoe / 4 - aoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned j = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(aoe) + ere * 400 + (m <= 2), m, j};
}

// Rounds down for instants before 1970 too: -1 ms belongs to day -1, where plain division would
// give 0.
std::int64_t jourDe(std::int64_t ms) { return (ms >= 0 ? ms : ms - 86399999) / 86400000; }

// Semaine ISO : le lundi qui la commence suffit à la distinguer.
std::int64_t semaineDe(std::int64_t ms) {
  const std::int64_t j = jourDe(ms);
  // Day 0 gives 3, so its week starts on day -3. The second modulo handles negative remainders:
  // day -4, a Sunday, gives 6 and Monday -10.
  const std::int64_t joursDepuisLundi = ((j + 3) % 7 + 7) % 7;  // le 1970-01-01 était un jeudi
  return j - joursDepuisLundi;
}

std::int64_t moisDe(std::int64_t ms) {
  const Civil c = civilDepuisJours(jourDe(ms));
  // Distinct for each month across years: December 2026 gives 24324, January 2027 gives 24325.
  return c.annee * 12 + c.mois;
}

// Succeeds only if all n characters are digits, as a shorter number stops before the end. The
// caller must have checked that the range lies within t.
bool chiffres(std::string_view t, std::size_t debut, std::size_t n, unsigned& v) {
  const auto r = std::from_chars(t.data() + debut, t.data() + debut + n, v);
  return r.ec == std::errc() && r.ptr == t.data() + debut + n;
}

}  // namespace

std::string nomFichierCopie(std::int64_t ms) {
  const std::int64_t j = jourDe(ms);
  const Civil c = civilDepuisJours(j);
  // Between 0 and 86399, since the day was rounded down. Milliseconds are dropped, so two instants
  // in the same second share a name.
  const std::int64_t s = (ms - j * 86400000) / 1000;
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "ztr-copie-%04lld%02u%02u-%02lld%02lld%02lld.korvan-copie",
                static_cast<long long>(c.annee), c.mois, c.jour, static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return tampon;
}

std::optional<std::int64_t> instantDeNomCopie(std::string_view nom) {
  // ztr-copie- AAAAMMJJ - HHMMSS .korvan-copie
  if (nom.size() != kPrefixe.size() + 15 + kSuffixe.size() || !nom.starts_with(kPrefixe) || !nom.ends_with(kSuffixe))
    return std::nullopt;
  const std::size_t p = kPrefixe.size();
  unsigned a = 0, mo = 0, j = 0, h = 0, mi = 0, s = 0;
  if (!chiffres(nom, p, 4, a) || !chiffres(nom, p + 4, 2, mo) || !chiffres(nom, p + 6, 2, j) || nom[p + 8] != '-' ||
      !chiffres(nom, p + 9, 2, h) || !chiffres(nom, p + 11, 2, mi) || !chiffres(nom, p + 13, 2, s))
    return std::nullopt;
  if (mo < 1 || mo > 12 || j < 1 || j > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  const std::int64_t jours = joursDepuisCivil(a, mo, j);
  // An impossible day spills into the next month: 31 February 2026 comes back as 3 March, and 3
  // differs from 31.
  if (civilDepuisJours(jours).jour != j) return std::nullopt;  // 31 février
  return (jours * 86400 + h * 3600 + mi * 60 + s) * 1000;
}

// Names that do not parse are left out at once, so a foreign file in the directory is not proposed
// for deletion.
std::vector<std::string> copiesAEffacer(const std::vector<std::string>& noms) {
  std::vector<std::pair<std::int64_t, std::string>> copies;
  for (const auto& n : noms)
    if (const auto t = instantDeNomCopie(n)) copies.emplace_back(*t, n);
  // Newest first, so the first backup met in a period is its latest.
  std::sort(copies.begin(), copies.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<bool> gardee(copies.size(), false);
  // Marks the latest backup of each of the combien most recent periods that have one; periods
  // without a backup use up no quota. With a quota of 2 and backups on Monday and Friday, both
  // stay. The same backup may satisfy several quotas.
  const auto garder = [&](std::int64_t (*cle)(std::int64_t), std::size_t combien) {
    std::set<std::int64_t> vues;
    for (std::size_t i = 0; i < copies.size() && vues.size() < combien; ++i)
      if (vues.insert(cle(copies[i].first)).second) gardee[i] = true;
  };
  garder(&jourDe, kCopiesQuotidiennes);
  garder(&semaineDe, kCopiesHebdomadaires);
  garder(&moisDe, kCopiesMensuelles);
  std::vector<std::string> effacer;
  for (std::size_t i = 0; i < copies.size(); ++i)
    if (!gardee[i]) effacer.push_back(copies[i].second);
  return effacer;
}

}  // namespace korvan

/*
 * Builds the starting values of a new record from a module definition and one instant. The clock
 * overload reads the time once, converts it to a local date, then hands the milliseconds, the
 * formatted date and the year to the pure overload, which fills one entry per field.
 */
#include "core/modules/generateurs.h"

#include <cstdio>
#include <ctime>

#include "core/commun/horloge.h"
#include "core/commun/plateforme/systeme.h"
#include "core/modules/module.h"

namespace korvan {

std::string codeNumerotation(std::string_view prefixe, std::int64_t maintenantMs, int annee) {
  // Derniers chiffres de l'écriture décimale : le signe d'une horloge négative n'en fait pas partie.
  std::int64_t chiffres = maintenantMs % 10000;
  if (chiffres < 0) chiffres = -chiffres;
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "-%04d-%04d", annee, static_cast<int>(chiffres));
  return std::string(prefixe) + tampon;
}

std::string formaterDateJJMMAAAA(int annee, int mois, int jour) {
  char tampon[32];
  std::snprintf(tampon, sizeof tampon, "%02d/%02d/%04d", jour, mois, annee);
  return tampon;
}

DateLocale dateLocaleDepuisMs(std::int64_t maintenantMs) {
  std::int64_t secondes = maintenantMs / 1000;
  // Integer division rounds towards zero, so an instant before 1970 needs one second less: -1 ms
  // gives 0 with remainder -1, hence second -1.
  if (maintenantMs % 1000 < 0) secondes -= 1;
  const std::time_t t = static_cast<std::time_t>(secondes);
  std::tm tm{};
  // A failed conversion yields the default DateLocale, 01/01/1970.
  if (!systeme::tempsLocal(t, tm)) return {};
  return DateLocale{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string valeurGeneree(const GenerateurValeur& generateur, std::int64_t maintenantMs,
                          std::string_view dateLocale, int annee) {
  if (generateur.nom == "code_numerotation") return codeNumerotation(generateur.prefixe, maintenantMs, annee);
  if (generateur.nom == "date_du_jour") return std::string(dateLocale);
  return {};
}

Json valeursInitiales(const ConfigModule& module, std::int64_t maintenantMs, std::string_view dateLocale,
                      int annee) {
  Json fiche = Json::object();
  for (const auto& champ : module.champs) {
    // The generator is tested before the type, so a date field with its own generator follows that
    // generator. Fields matching no case still get an empty text, which keeps every key present.
    if (champ.generateur) {
      fiche[champ.cle] = valeurGeneree(*champ.generateur, maintenantMs, dateLocale, annee);
    } else if (champ.type == "date") {
      fiche[champ.cle] = std::string(dateLocale);
    } else if ((champ.type == "select" || champ.type == "statut") && !champ.options.empty()) {
      fiche[champ.cle] = champ.options.front();
    } else {
      fiche[champ.cle] = "";
    }
  }
  return fiche;
}

Json valeursInitiales(const ConfigModule& module, const Horloge& horloge) {
  // A single reading serves both the code and the date, so they cannot fall on different sides of
  // midnight or New Year.
  const std::int64_t ms = horloge.maintenantMs();
  const DateLocale d = dateLocaleDepuisMs(ms);
  return valeursInitiales(module, ms, formaterDateJJMMAAAA(d.annee, d.mois, d.jour), d.annee);
}

}  // namespace korvan

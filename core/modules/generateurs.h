// Générateurs de valeurs initiales (« auto » des champs) : code de numérotation et date du
// jour. Le temps est toujours passé par l'appelant (horloge injectable). Chaque nom existe
// aussi en TypeScript (ui/src/shared/modules/generateurs.ts), vérifié par la table partagée.
// Fonctions pures, sauf dateLocaleDepuisMs qui lit le fuseau du système : toutes sûres
// depuis n'importe quel fil (couture de plate-forme : localtime_r, localtime_s).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

struct GenerateurValeur;

// « <PREFIXE>-<année>-<4 derniers chiffres des millisecondes> », zéros en tête gardés
// (0000 à 9999). Jamais unique : deux instants distants d'un multiple de 10 s donnent le même.
std::string codeNumerotation(std::string_view prefixe, std::int64_t maintenantMs, int annee);

// « JJ/MM/AAAA », jour et mois sur deux chiffres, année sur quatre.
std::string formaterDateJJMMAAAA(int annee, int mois, int jour);

struct DateLocale {
  int annee = 1970;
  int mois = 1;
  int jour = 1;
};

// Date civile de l'instant dans le fuseau de l'appareil.
DateLocale dateLocaleDepuisMs(std::int64_t maintenantMs);

// Valeur produite par un générateur ; texte vide pour un nom inconnu.
std::string valeurGeneree(const GenerateurValeur& generateur, std::int64_t maintenantMs,
                          std::string_view dateLocale, int annee);

}  // namespace korvan

// Sauvegarde chiffrée de la base du poste et sa restauration.
//
// Export : la charge utile est le texte JSON compact, en UTF-8, des membres application,
// exporte_le, structure (celle EN USAGE, donnée par l'appelant), puis les cinq tables de
// modules lues entières (exemples et fiches de formation compris) ; elle est chiffrée et mise
// en fichier (fichier_sauvegarde.h). Comptes, journal, tombstones, invitations et résultats de
// formation n'y sont jamais.
//
// Restauration : tout ou rien. Le fichier est lu, déchiffré et découpé (syntaxe, forme,
// plafonds : detail/tranches_fiches.h) avant qu'aucune écriture ne commence ; puis les tables
// présentes comme listes (et la structure si c'est un objet) remplacent les tables stockées
// dans UNE transaction du magasin, chaque fiche analysée au moment de l'écrire (la mémoire ne
// tient jamais toutes les fiches en objets), avec une seule entrée
// "RESTAURATION_SAUVEGARDE". Toute faute, de la phrase au stockage : le seul message
// kSauvegardeInvalide, et la base telle qu'avant.
//
// Fils : sûr depuis plusieurs fils (la base se protège) ; la dérivation se fait hors de tout
// verrou de la base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/sync/fichier_sauvegarde.h"

namespace korvan {

// Identifiant de l'application porté par chaque charge utile.
inline constexpr std::string_view kApplicationSauvegarde = "com.korvan.tavelor";

struct SauvegardeExportee {
  std::string nomFichier;  // "ztr-sauvegarde-<ms>.korvan.json"
  std::string texte;       // le fichier entier
};

// "ztr-sauvegarde-" + ms décimales + ".korvan.json".
std::string nomFichierSauvegarde(std::int64_t ms);

// Texte compact de la charge utile, à l'instant `ms`.
Resultat<std::string> construireChargeUtile(BaseDonnees& base, const Json& structure, std::int64_t ms);

// Charge utile chiffrée et mise en fichier. Erreur : lecture de la base, phrase trop courte
// (kPhraseSauvegardeCourte) ou échec du chiffrement, chacune avec son message français.
Resultat<SauvegardeExportee> exporterSauvegarde(BaseDonnees& base, const Json& structure, std::string_view phrase,
                                                std::int64_t ms, unsigned iterations = kIterationsSauvegarde);

// Restaure le texte d'un fichier de sauvegarde au nom de `auteur` (l'identifiant du compte de
// la session, jamais un nom donné par l'appelant). Le nombre d'itérations est celui du
// fichier. Erreur : toujours kSauvegardeInvalide (code Invalide), rien n'est écrit.
Resultat<BilanRestauration> restaurerSauvegarde(BaseDonnees& base, std::string_view texte, std::string_view phrase,
                                                std::string_view auteur);

}  // namespace korvan

// Restauration d'une installation entière depuis une copie de sécurité (format_copie.h) :
// examen (ce que la copie contient, sans rien changer) puis préparation (la copie vérifiée
// posée en attente dans le dossier de données, restauration_en_attente.h) ; le remplacement
// de la base se fait au redémarrage, à l'ouverture de la base.
//
// Vérification, la même que pour chaque copie écrite : déchiffrement (étiquette GCM), flux
// Brotli complet, `PRAGMA integrity_check`, version du schéma, aucun objet étranger au schéma,
// chaîne du journal intacte. Un échec : un message français, et rien de changé.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

namespace message {
inline constexpr std::string_view kCopieIntrouvable = "Fichier de copie introuvable : vérifiez le chemin.";
inline constexpr std::string_view kCopieNonInstallation =
    "Ce fichier n'est pas une copie d'une installation KORVAN Tavelor : rien n'a été modifié.";
inline constexpr std::string_view kCopieJournalRompu =
    "Le journal d'audit de cette copie ne se vérifie pas : elle n'est pas restaurée, rien n'a été modifié.";
}  // namespace message

struct ApercuInstallation {
  std::string fichier;           // nom du fichier de copie
  std::string organisme;         // nom de l'organisation, "" s'il n'est pas réglé
  std::string derniereActivite;  // horodatage ISO de la dernière entrée du journal
  std::int64_t comptes = 0;
  std::int64_t entreesJournal = 0;
  std::vector<std::pair<std::string, std::int64_t>> fichesParModule;
  // {fichier, organisme, derniereActivite, comptes, entreesJournal, modules: [{nom, fiches}]}
  Json enJson() const;
};

// Déchiffre la copie dans un temporaire du dossier de données, la vérifie et dit ce qu'elle
// contient ; le temporaire est effacé. Rien d'autre n'est écrit.
Resultat<ApercuInstallation> examinerCopieInstallation(const std::filesystem::path& copie, std::string_view phrase,
                                                       const std::filesystem::path& dossierDonnees);

// La même vérification, puis la base de la copie posée en attente (horodatage de `instantMs`,
// UTC) et la clé des copies de l'installation restaurée réécrite (la phrase qui ouvre la copie
// chiffre les suivantes). Le programme doit ensuite redémarrer.
Resultat<ApercuInstallation> preparerRestaurationInstallation(const std::filesystem::path& copie,
                                                              std::string_view phrase,
                                                              const std::filesystem::path& dossierDonnees,
                                                              std::int64_t instantMs);

}  // namespace korvan

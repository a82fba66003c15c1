// Boucles de pannes : pour chaque opération d'écriture du programme (fiche enregistrée,
// suppression groupée, lot d'import CSV, restauration de sauvegarde, import d'un paquet de
// synchronisation, structure enregistrée, création du Propriétaire, copie automatique), une
// exécution sans panne compte ses opérations de fichier ; puis, pour chaque rang N (de `pas`
// en `pas`) et chaque genre de panne, l'opération est rejouée sur la même base de départ avec
// la N-ième opération en échec. Après chaque panne : un message français (jamais un code
// SQLite) ; la base passe integrity_check ; l'opération est là en entier ou pas du tout
// (réussite annoncée : en entier) ; le journal se vérifie ; la panne levée, l'écriture
// suivante passe, sur la même connexion puis après réouverture.
//
// Sans dépendance aux essais : la version courte tourne dans ctest, la longue dans bench/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/sync/essai/vfs_fautes.h"

namespace korvan::essai {

struct OptionsBoucle {
  std::int64_t pas = 1;  // 1 : tous les rangs
  unsigned masque = kOpToutes;
  std::vector<GenrePanne> genres{GenrePanne::Passagere, GenrePanne::Persistante, GenrePanne::DisquePlein};
  std::vector<std::string> seulement;  // noms de scénarios ; vide : tous
  std::filesystem::path dossierTravail;  // vide : un dossier temporaire
};

struct BilanScenario {
  std::string nom;
  std::int64_t etapes = 0;   // opérations de fichier comptées sans panne
  std::int64_t essais = 0;   // exécutions avec une panne armée
  std::int64_t pannes = 0;   // pannes réellement injectées
  std::int64_t echecsAnnonces = 0;  // opérations qui ont rendu leur message d'erreur
};

struct BilanBoucle {
  std::vector<BilanScenario> scenarios;
  std::vector<std::string> defauts;  // vide : aucune faute trouvée
};

BilanBoucle bouclerPannes(const OptionsBoucle& options);

}  // namespace korvan::essai

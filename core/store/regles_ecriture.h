// Règles pures d'une écriture versionnée et des tombstones, partagées par le magasin du poste
// maître et le miroir du serveur du réseau local : les deux décident de la même façon de
// l'idempotence par `op_uuid`, du conflit de version et de la version écrite, et tiennent la
// liste des tombstones avec la même règle. Le cycle d'échange compte sur cet accord.
// Fonctions sans état : sûres entre fils.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/json.h"

namespace korvan {

// Plus grande version admise : le plus grand entier exact d'un nombre JavaScript, car
// l'interface lit les versions comme des nombres. Au-delà, un entier venu de l'extérieur
// perdrait sa valeur (flottant arrondi, passage à 0 après +1).
inline constexpr std::uint64_t kVersionMax = 9007199254740991ULL;  // 2^53 - 1

// Version lue d'une valeur JSON : entier de 0 à kVersionMax, ou flottant fini entier dans ces
// bornes (15 et 15.0 valent pareil). Tout le reste : rien (jamais de conversion hors bornes).
std::optional<std::uint64_t> versionDepuisJson(const Json& valeur);

// Version d'une fiche stockée : son `version_enregistrement` lu comme ci-dessus ; absente ou
// illisible, elle vaut 0 ; un négatif vaut 0, un nombre trop grand vaut kVersionMax.
std::uint64_t versionStockee(const Json& fiche);

// Seul lecteur de la version d'une fiche reçue d'ailleurs (paquet, sauvegarde) : admise sans
// `version_enregistrement`, ou avec un entier de 1 à kVersionMax (15.0 compris) ; 0, un
// négatif, une fraction, 2^53, 1e300 ou un texte la font écarter.
bool versionImportable(const Json& fiche);

struct DemandeUpsert {
  std::string_view op_uuid;                   // non vide
  std::optional<std::uint64_t> base_version;  // version que l'auteur avait lue (réseau local)
  bool force = false;                         // écrire malgré une base périmée
};

enum class IssueUpsert {
  Ecrire,          // écrire avec `version`
  DejaAppliquee,   // la fiche stockée porte déjà cet op_uuid : ne rien écrire
  Conflit,         // base_version plus ancienne que la version stockée, sans force
  VersionEpuisee,  // la version suivante dépasserait kVersionMax
};

struct DecisionUpsert {
  IssueUpsert issue = IssueUpsert::Ecrire;
  std::uint64_t version = 0;  // version à écrire quand issue == Ecrire
};

// `existante` : la fiche stockée sous cet id, ou nullptr. Version écrite : la plus grande de
// la version stockée et de base_version, plus un (1 pour une nouvelle fiche sans base).
DecisionUpsert deciderUpsert(const Json* existante, const DemandeUpsert& demande);

inline constexpr std::string_view kMessageVersionPerimee = "Version périmée : la fiche a changé entre-temps.";
inline constexpr std::string_view kMessageVersionEpuisee =
    "Version d'enregistrement hors limites : la fiche ne peut plus être modifiée.";

// --- Tombstones -------------------------------------------------------------------------------

inline constexpr std::size_t kTombstonesMax = 2000;

// Le tombstone {table, id, deleted_at, deleted_by}.
Json tombstone(std::string_view table, std::string_view id, std::string_view quand, std::string_view par);

// Retire le tombstone (table, id) s'il y en a ; vrai si la liste a changé.
bool retirerTombstone(std::vector<Json>& liste, std::string_view table, std::string_view id);

// Pose chaque entrant, clé (table, id) : une clé existante garde sa place et prend les
// nouvelles valeurs, une nouvelle va à la fin ; seuls les `max` derniers restent. Seuls les
// objets comptent.
std::vector<Json> fusionnerTombstones(const std::vector<Json>& stockes, const std::vector<Json>& entrants,
                                      std::size_t max = kTombstonesMax);

// Même liste que fusionnerTombstones(stockes, un tombstone (table, id, quand, par) par id, max),
// sans construire ceux que la borne écarterait aussitôt : une suppression de 50 000 fiches
// n'en garde que les `max` derniers.
std::vector<Json> fusionnerSuppressions(const std::vector<Json>& stockes, std::string_view table,
                                        const std::vector<std::string>& ids, std::string_view quand,
                                        std::string_view par, std::size_t max = kTombstonesMax);

}  // namespace korvan

// Journal d'audit chaîné par SHA-256 : l'entrée, les codes d'action et le calcul de
// l'empreinte. L'ajout, la vérification et la lecture passent par BaseDonnees
// (core/store/base_donnees.h), qui garantit que deux ajouts ne s'entrelacent jamais.
// Fonctions pures : sûres depuis n'importe quel fil.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

// Codes d'action : aucun autre n'est écrit.
namespace action {
inline constexpr std::string_view kCreation = "CREATION";
inline constexpr std::string_view kModification = "MODIFICATION";
inline constexpr std::string_view kSuppressionGroupee = "SUPPRESSION_GROUPEE";
inline constexpr std::string_view kSyncTombstones = "SYNC_TOMBSTONES";
inline constexpr std::string_view kGenerationExemples = "GENERATION_EXEMPLES";
inline constexpr std::string_view kEffacementExemples = "EFFACEMENT_EXEMPLES";
inline constexpr std::string_view kRestaurationSauvegarde = "RESTAURATION_SAUVEGARDE";
inline constexpr std::string_view kConflitResoluLocal = "CONFLIT_RESOLU_LOCAL";
inline constexpr std::string_view kConflitResoluDistant = "CONFLIT_RESOLU_DISTANT";
inline constexpr std::string_view kInitialisation = "INITIALISATION";
inline constexpr std::string_view kMajParametres = "MAJ_PARAMETRES";
inline constexpr std::string_view kDemarrageWifiLocal = "DEMARRAGE_WIFI_LOCAL";
inline constexpr std::string_view kArretWifiLocal = "ARRET_WIFI_LOCAL";
inline constexpr std::string_view kAjoutCollaborateur = "AJOUT_COLLABORATEUR";
inline constexpr std::string_view kRevocationCollab = "REVOCATION_COLLAB";
inline constexpr std::string_view kReactivationCollab = "REACTIVATION_COLLAB";
inline constexpr std::string_view kRevocationAppareilWifi = "REVOCATION_APPAREIL_WIFI";
inline constexpr std::string_view kInvitationValidee = "INVITATION_VALIDEE";
inline constexpr std::string_view kRelanceClient = "RELANCE_CLIENT";
// Nom complet d'un compte changé (celui imprimé sur les titres de la formation).
inline constexpr std::string_view kMajNomComplet = "MAJ_NOM_COMPLET";
// Copie de sécurité automatique écrite puis relue et vérifiée, ou son échec.
inline constexpr std::string_view kCopieVerifiee = "COPIE_VERIFIEE";
inline constexpr std::string_view kCopieEchouee = "COPIE_ECHOUEE";
// Installation entière remplacée par une copie, écrite au journal de la base restaurée.
inline constexpr std::string_view kRestaurationInstallation = "RESTAURATION_INSTALLATION";
}  // namespace action

// Empreinte précédente de la première entrée : 64 fois « 0 ».
inline constexpr std::string_view kEmpreinteInitiale =
    "0000000000000000000000000000000000000000000000000000000000000000";

struct EntreeJournal {
  std::string id;
  std::string horodatage;
  std::string utilisateur;
  std::string action;
  std::string cible;
  std::string details;
  std::string hash_precedent;
  std::string hash_courant;

  // Membres dans l'ordre du modèle : id, horodatage, utilisateur, action, cible, details,
  // hash_precedent, hash_courant.
  Json versJson() const;
  // Lecture tolérante : un membre absent ou non textuel devient son texte JSON (ou vide),
  // de sorte qu'une entrée altérée échoue à la vérification au lieu de la faire planter.
  static EntreeJournal depuisJson(const Json& j);
};

// SHA-256 (hexadécimal minuscule) des six textes joints par « | » :
// hash_precedent|horodatage|utilisateur|action|cible|details.
std::string empreinteJournal(std::string_view hash_precedent, std::string_view horodatage,
                             std::string_view utilisateur, std::string_view action, std::string_view cible,
                             std::string_view details);

struct VerificationJournal {
  bool intact = true;
  std::size_t total = 0;
  std::optional<std::size_t> anomalieIndex;
  Json versJson() const;  // {intact, total} ou {intact, total, anomalieIndex}
};

// Où reprendre une vérification faite par étapes : après l'entrée (horodatage, id) de la
// position index - 1, avec l'empreinte attendue de l'entrée suivante et la première anomalie
// déjà vue (les étapes suivantes ne font plus que compter).
struct RepriseVerificationJournal {
  std::size_t index = 0;
  std::string attendu;
  std::string horodatage;
  std::string id;
  std::optional<std::size_t> anomalieIndex;

  Json versJson() const;
  // Venue de la page : forme vérifiée (empreinte de 64 chiffres hexadécimaux minuscules,
  // positions entières) ; nullopt sinon.
  static std::optional<RepriseVerificationJournal> depuisJson(const Json& j);
};

// Une étape : la vérification jusqu'ici (total : entrées parcourues), et sa reprise tant
// qu'il reste des entrées à lire.
struct EtapeVerificationJournal {
  VerificationJournal verification;
  std::optional<RepriseVerificationJournal> reprise;
};

}  // namespace korvan

// Invitations d'équipe : un code à six chiffres valable 15 minutes et le lien qui le porte.
// La liste est stockée telle quelle (objets JSON, la plus récente d'abord, 30 au plus) dans
// `meta` sous "invitations_equipe" ; ces fonctions pures la lisent et la refont sans jamais
// perdre un membre qu'elles ne connaissent pas. Sûres entre fils.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

namespace statut_invitation {
inline constexpr std::string_view kActive = "active";
inline constexpr std::string_view kReservee = "reservee";
inline constexpr std::string_view kExpiree = "expiree";
inline constexpr std::string_view kConsommee = "consommee";
inline constexpr std::string_view kAnnulee = "annulee";
}  // namespace statut_invitation

namespace message {
inline constexpr std::string_view kInvitationAnnulee = "Cette invitation a été annulée.";
inline constexpr std::string_view kInvitationUtilisee = "Cette invitation a déjà été utilisée.";
inline constexpr std::string_view kInvitationExpiree =
    "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.";
inline constexpr std::string_view kCodeIncorrect = "Code d'invitation incorrect.";
}  // namespace message

inline constexpr std::int64_t kDureeInvitationMs = 900000;
inline constexpr std::size_t kInvitationsMax = 30;

// Tirage de 32 bits ; par défaut la source sûre du système (injectable pour les essais).
using TirageU32 = std::function<std::uint32_t()>;
std::uint32_t tirageSysteme();

// Six chiffres (zéros de tête compris) tirés de `tirage` modulo 1 000 000.
std::string codeInvitation(const TirageU32& tirage);

// Un code qu'aucune invitation vivante de `liste` (non consommée, non annulée, non expirée à
// `maintenantMs`) ne porte : deux invitations vivantes au même code donneraient à l'un
// l'identité de l'autre. Retiré tant qu'il y a collision.
std::string codeLibre(const Json& liste, std::int64_t maintenantMs, const TirageU32& tirage);

struct Invite {
  std::string collaborateurId;
  std::string identifiant;
  std::string nomComplet;
  std::string telephoneWhatsapp;
};

// « <base sans / final>/rejoindre-equipe?invite=<code> ».
std::string lienInvitation(std::string_view baseAdresse, std::string_view code);

// La nouvelle invitation, statut "active", expirant 15 minutes après `maintenantMs`.
Json creerInvitation(const Invite& invite, std::string_view code, std::string_view baseAdresse, std::int64_t maintenantMs);

// La liste lue du stockage ramenée à des objets (tout autre élément est écarté).
Json invitationsValides(const Json& liste);

// `nouvelle` suivie de l'ancienne liste, coupée à 30.
Json ajouterInvitation(const Json& liste, const Json& nouvelle);

// `expire_le_ms`, sinon `expire_le` lu ; nullopt si ni l'un ni l'autre n'est lisible.
std::optional<std::int64_t> expirationMs(const Json& invitation);

// Chaque invitation avec `expire_le_ms` (pour le serveur du réseau local).
Json avecExpirationMs(const Json& liste);

// La raison du refus d'un code pour cette invitation, dans l'ordre des règles (annulée,
// consommée, expirée, code différent du code saisi rogné), ou nullopt si elle est valable.
std::optional<std::string_view> raisonRefusInvitation(const Json& invitation, std::string_view codeSaisi, std::int64_t maintenantMs);

// Fusion de la liste locale et d'une liste venue du serveur du réseau local : une invitation
// est la même quand `code`, `collaborateur_id` et `cree_le` sont égaux ; on garde la version au
// statut le plus avancé (active < reservee < expiree < consommee, annulee ; à égalité, la
// locale) ; une invitation connue d'un seul côté est gardée ; la plus récente d'abord, 30 au
// plus. Les éléments distants mal formés sont ignorés.
Json fusionnerInvitations(const Json& locales, const Json& distantes);

}  // namespace korvan

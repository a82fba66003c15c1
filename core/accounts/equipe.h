// L'équipe, côté Propriétaire : collaborateurs, invitations de 15 minutes, révocation et
// réactivation, vérification d'un code à la main. Chaque opération est gardée par la session
// (ouverte, droit de gérer l'équipe) et n'écrit rien quand elle refuse ; l'auteur du journal
// vient de la session ou, pour une invitation validée, de l'invitation elle-même.
// Sûr entre fils : toutes les écritures passent par les transactions de la base.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/accounts/invitation.h"
#include "core/accounts/session.h"
#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"

namespace korvan {

namespace message {
inline constexpr std::string_view kCollaborateurIncomplet =
    "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
inline constexpr std::string_view kIdentifiantExiste = "Cet identifiant existe déjà sur cet appareil.";
inline constexpr std::string_view kRoleCollaborateurInvalide = "Rôle de collaborateur inconnu.";
inline constexpr std::string_view kCompteIntrouvable = "Compte introuvable sur cet appareil.";
inline constexpr std::string_view kProprietaireIntouchable = "Le compte Propriétaire ne peut pas être révoqué.";
inline constexpr std::string_view kInvitationCompteRevoque = "Ce compte est révoqué : réactivez-le avant de l'inviter.";
inline constexpr std::string_view kCodeInvitationInvalide = "Saisissez le code d'invitation à 6 chiffres.";
inline constexpr std::string_view kCodeIntrouvable = "Aucun code d'invitation correspondant trouvé sur cet appareil maître.";
}  // namespace message

struct DemandeCollaborateur {
  std::string nomComplet;   // bruts : rognés ici
  std::string identifiant;
  std::string motDePasse;   // tels quels
  std::string pin;
  std::string role;         // gestionnaire, operateur ou lecteur
  std::string telephoneWhatsapp;
};

// Réponse d'une opération : ce que l'écran affiche.
struct ReponseEquipe {
  Json compte;       // vue publique, ou null
  Json invitation;   // l'invitation créée ou validée, ou null
  std::string message;
  Json versJson() const;  // {compte, invitation, message}
};

// Fusionne une liste venue du serveur du réseau local dans la liste stockée (une transaction) ;
// renvoie la liste stockée après fusion.
Resultat<Json> fusionnerInvitationsStockees(BaseDonnees& base, const Json& distantes);

class Equipe {
 public:
  // La base, la session et l'horloge doivent lui survivre ; `tirage` donne les codes.
  Equipe(BaseDonnees& base, const Session& session, Horloge& horloge, TirageU32 tirage = tirageSysteme)
      : base_(base), session_(session), horloge_(horloge), tirage_(std::move(tirage)) {}

  // Compte (empreintes PBKDF2 du PIN puis du mot de passe, même sel), invitation et entrée
  // "AJOUT_COLLABORATEUR" dans UNE transaction : jamais de compte sans son invitation.
  Resultat<ReponseEquipe> creerCollaborateur(const DemandeCollaborateur& demande, std::string_view baseAdresse);

  // Nouvelle invitation pour un collaborateur actif ; pas d'entrée de journal.
  Resultat<ReponseEquipe> inviter(std::string_view compteId, std::string_view baseAdresse);

  // Met le compte dans l'état demandé (jamais une bascule : un double clic ne défait rien) ;
  // journalise seulement un vrai changement.
  Resultat<ReponseEquipe> definirActif(std::string_view compteId, bool actif);

  // Vérification d'un code à la main : la plus récente invitation de ce code, ses règles, puis
  // toutes celles de ce code consommées et "INVITATION_VALIDEE" au nom de l'invité.
  Resultat<ReponseEquipe> validerCode(std::string_view code);

  // La liste stockée, la plus récente d'abord, chaque invitation avec `expire_le_ms`.
  Resultat<Json> invitations() const;

  // Fusionne une liste venue du serveur du réseau local dans la liste stockée (une transaction).
  Resultat<Json> fusionnerInvitationsDistantes(const Json& distantes) {
    return fusionnerInvitationsStockees(base_, distantes);
  }

 private:
  BaseDonnees& base_;
  const Session& session_;
  Horloge& horloge_;
  TirageU32 tirage_;
};

}  // namespace korvan

// Session du poste maître : le compte courant, verrouillé ou non, et la raison du verrou.
// Le cœur la tient lui-même : il crée le Propriétaire, déverrouille, verrouille, vérifie les
// droits du rôle avant toute action gardée et fournit l'auteur des entrées du journal (jamais
// l'appelant).
//
// Fils : toutes les méthodes sont sûres entre fils. L'état tient sous un mutex bref ; les
// dérivations PBKDF2 (≈ 0,15 s) et les lectures de la base se font hors de ce mutex, pour
// qu'un déverrouillage en cours ne bloque aucune autre commande. La création du Propriétaire
// écrit dans une seule transaction de la base, prise seulement après la dérivation : deux
// créations concurrentes sont tranchées par le verrou d'écriture de la base.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/accounts/compte.h"
#include "core/accounts/structure.h"
#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class BaseDonnees;

// Textes des écrans et des refus.
namespace message {
inline constexpr std::string_view kRaisonDemarrage =
    "Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.";
inline constexpr std::string_view kRaisonManuelle = "Session verrouillée manuellement.";
inline constexpr std::string_view kRaisonInactivite = "Verrouillage automatique après 15 minutes d'inactivité.";
inline constexpr std::string_view kRaisonArrierePlan = "Verrouillage automatique après 15 minutes en arrière-plan.";

inline constexpr std::string_view kIdentifiantProprietaireVide = "L'identifiant Propriétaire est obligatoire.";
inline constexpr std::string_view kPinCreationInvalide = "Le code PIN doit comporter exactement 6 chiffres.";
inline constexpr std::string_view kProprietaireExiste = "Le compte Propriétaire existe déjà sur cet appareil.";

inline constexpr std::string_view kIdentifiantVide = "Sélectionnez ou saisissez votre identifiant.";
inline constexpr std::string_view kPinDeverrouillageInvalide = "Saisissez votre code PIN personnel à 6 chiffres.";
inline constexpr std::string_view kIdentifiantIntrouvable = "Identifiant introuvable sur cet appareil.";
inline constexpr std::string_view kCompteRevoque = "Ce compte a été révoqué par le Propriétaire.";
inline constexpr std::string_view kPinIncorrect = "Code PIN incorrect. Veuillez réessayer.";

inline constexpr std::string_view kSansSession = "Aucune session ouverte : créez d'abord le compte Propriétaire.";
inline constexpr std::string_view kSessionVerrouillee =
    "Session verrouillée : déverrouillez l'application avec votre code PIN.";
inline constexpr std::string_view kRefusEcriture = "Rôle Lecteur : enregistrement refusé (lecture seule).";
inline constexpr std::string_view kRefusCreation = "Rôle Lecteur : création refusée.";
inline constexpr std::string_view kRefusSuppression = "Votre rôle ne permet pas la suppression d'enregistrements.";
inline constexpr std::string_view kRefusEquipe = "Votre rôle ne permet pas de gérer l'équipe.";
inline constexpr std::string_view kRefusParametres = "Votre rôle ne permet pas de gérer les paramètres.";
inline constexpr std::string_view kRefusAudit = "Votre rôle ne permet pas de consulter le journal d'audit.";

inline constexpr std::string_view kNomCompletVide = "Le nom complet est obligatoire.";
inline constexpr std::string_view kNomCompletTropLong = "Le nom complet compte 80 caractères au plus.";
}  // namespace message

enum class Droit { Ecrire, Supprimer, GererEquipe, GererParametres, VoirAudit };

// Message de refus par défaut d'un droit (celui d'`enregistrer_fiche` pour l'écriture).
std::string_view messageRefus(Droit droit);

// Demarrage : une fenêtre qui trouve ouverte une session qu'elle n'a pas ouverte la referme
// avec la raison de démarrage.
enum class MotifVerrouillage { Manuel, Inactivite, ArrierePlan, Demarrage };

struct EtatSession {
  std::optional<Compte> compte;  // aucun : l'appareil n'a pas encore de compte
  bool verrouille = false;
  std::string raison;
  DroitsRole droits;  // ceux du rôle du compte courant, même verrouillé
  // {compte (vue publique) | null, verrouille, raison, droits}
  Json versJson() const;
};

struct DemandeProprietaire {
  std::string identifiant;  // brut : rogné ici
  std::string pin;
  ChampsAssistant champs;
};

struct CreationProprietaire {
  Compte compte;
  Json structure;
};

class Session {
  struct Cle {
    explicit Cle() = default;
  };

 public:
  // Lit les comptes et pose l'état de départ : sans compte, aucun compte courant ; sinon le
  // premier compte dans l'ordre des `id`, verrouillé avec la raison de démarrage. La base et
  // l'horloge doivent survivre à la session.
  static Resultat<std::unique_ptr<Session>> demarrer(BaseDonnees& base, Horloge& horloge);

  // Réservé à demarrer() (la clé est privée).
  Session(Cle, BaseDonnees& base, Horloge& horloge) : base_(base), horloge_(horloge) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  EtatSession etat() const;

  // Tous les comptes, dans l'ordre des `id`.
  Resultat<std::vector<Compte>> comptes() const;

  // Crée le Propriétaire (compte, structure initiale, entrée "INITIALISATION", en une seule
  // transaction) et ouvre la session sur lui. Refusée dès qu'un compte existe. Un échec de
  // l'une des trois écritures n'en laisse aucune et la session reste sans compte.
  Resultat<CreationProprietaire> creerProprietaire(const DemandeProprietaire& demande);

  // Ouvre la session sur le compte de cet identifiant (sans égard à la casse) si le PIN est bon.
  // En cas d'échec, la session ne change pas.
  Resultat<EtatSession> deverrouiller(std::string_view identifiant, std::string_view pin);

  // Verrouille en gardant le compte courant ; sans compte courant, ne change rien.
  EtatSession verrouiller(MotifVerrouillage motif);

  // Session ouverte (un compte, déverrouillé), sans droit particulier : le compte courant, ou
  // le refus, avec les messages et dans l'ordre d'autoriser. Seule vérification de ce genre :
  // les commandes ouvertes à tout rôle passent par elle.
  Resultat<Compte> exigerOuverte() const;

  // Contrôle d'une action gardée : l'identifiant du compte courant (auteur du journal), ou le
  // refus (aucun compte, session verrouillée, droit absent avec `refus`).
  Resultat<std::string> autoriser(Droit droit, std::string_view refus) const;
  Resultat<std::string> autoriser(Droit droit) const { return autoriser(droit, messageRefus(droit)); }

  // La structure stockée fusionnée sur les défauts, et si elle est stockée.
  struct LectureStructure {
    Json structure;
    bool enregistree = false;
  };
  Resultat<LectureStructure> lireStructure() const;

  // Gardée par peutGererParametres : stocke l'objet tel quel sous "structure" et journalise
  // "MAJ_PARAMETRES" au nom du compte courant, dans une seule transaction ; renvoie la
  // structure fusionnée.
  Resultat<Json> enregistrerStructure(const Json& structure);

  // Gardée par peutGererParametres : change le nom complet du compte courant (rogné, 1 à
  // kNomCompletMax caractères), relu et réécrit avec son entrée "MAJ_NOM_COMPLET" (cible
  // l'identifiant, détails le nouveau nom) dans une seule transaction ; la session porte
  // aussitôt le nouveau nom. Rend le compte stocké.
  static constexpr std::size_t kNomCompletMax = 80;
  Resultat<Compte> changerNomComplet(std::string_view nomSaisi);

 private:
  void ouvrirSur(const Compte& compte);

  BaseDonnees& base_;
  Horloge& horloge_;

  mutable std::mutex etat_mutex_;  // court : jamais tenu pendant une dérivation ni un accès disque
  std::optional<Compte> courant_;
  bool verrouille_ = false;
  std::string raison_;
};

}  // namespace korvan

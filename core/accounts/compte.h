// Comptes du poste maître (table `comptes`), les quatre rôles et leurs droits.
// Types valeur et fonctions pures : sûrs depuis n'importe quel fil.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

// Codes de rôle, par droits décroissants.
namespace role {
inline constexpr std::string_view kProprietaire = "proprietaire";
inline constexpr std::string_view kGestionnaire = "gestionnaire";
inline constexpr std::string_view kOperateur = "operateur";
inline constexpr std::string_view kLecteur = "lecteur";
}  // namespace role

struct Compte {
  std::string id;
  std::string identifiant;  // Propriétaire : casse conservée ; collaborateur : minuscules
  std::string nom_affiche;
  std::string nom_complet;
  std::string role;
  std::string sel_hex;
  std::string pin_hash_hex;
  std::optional<std::string> mot_de_passe_hash_hex;  // collaborateurs seulement
  bool actif = false;
  std::optional<bool> premier_acces;                 // collaborateurs seulement
  std::optional<std::string> telephone_whatsapp;     // collaborateurs seulement
  std::string cree_le;

  // Enregistrement stocké, membres dans l'ordre du modèle ; les facultatifs absents sont omis.
  Json versJson() const;
  // Lecture tolérante : un membre absent ou mal typé devient vide ; `actif` n'est vrai que
  // pour le booléen true (un compte douteux n'ouvre rien).
  static Compte depuisJson(const Json& j);
  // Ce que l'interface peut voir : jamais le sel ni les empreintes. Ajoute `libelle_role` et
  // `a_mot_de_passe`.
  Json vuePublique() const;
};

struct DroitsRole {
  bool peutEcrire = false;
  bool peutSupprimer = false;
  bool peutGererEquipe = false;
  bool peutGererParametres = false;
  bool peutVoirAudit = false;

  Json versJson() const;  // les cinq membres, sous leurs noms
  bool operator==(const DroitsRole&) const = default;
};

// Droits d'un rôle ; un code inconnu ou absent n'a aucun droit.
DroitsRole droitsDuRole(std::optional<std::string_view> codeRole);
// Libellé d'un rôle ; tout code autre que les trois premiers donne "Lecteur".
std::string libelleRole(std::string_view codeRole);

}  // namespace korvan

// `Structure` : les réglages de l'organisme imprimés sur les documents, stockés sous le
// paramètre "structure". Elle reste un objet JSON (elle porte aussi des membres libres comme
// `logoDataUrl`) ; ce fichier en fixe les valeurs par défaut, la table des pays et la structure
// initiale de la création du Propriétaire. Fonctions pures, sûres entre fils.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/commun/json.h"

namespace korvan {

struct Pays {
  std::string_view nom;
  std::string_view code;
  std::string_view indicatif;
  std::string_view devise;          // code ISO de la monnaie
  std::string_view deviseAffichee;  // texte imprimé après les montants
  Json versJson() const;            // {nom, code, indicatif, devise, deviseAffichee}
};

// Les treize pays, dans l'ordre de la liste de choix.
std::span<const Pays> tablePays();
// Un code absent de la table donne « République du Congo ».
const Pays& paysParCode(std::string_view code);
// Deux lignes : le nom du pays, puis « Devise : <deviseAffichee> (<devise>) ».
std::string mentionsDuPays(const Pays& pays);

// Valeurs par défaut, membres dans l'ordre du modèle.
Json structureParDefaut();
// Les défauts recouverts par les membres stockés ; tout ce qui n'est pas un objet compte pour
// une structure vide.
Json fusionnerStructure(const Json& stockee);

// Champs bruts de l'assistant d'installation (non rognés).
struct ChampsAssistant {
  std::string nomOrganisme;
  std::string paysCode;
  std::string villeSignature;
  std::string signataireNom;
  std::string signataireFonction;
};
Json structureInitiale(const ChampsAssistant& champs);

}  // namespace korvan

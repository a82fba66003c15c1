// Modèle des modules métier : les cinq définitions sont des données (dossier modules/ à la
// racine, JSON), intégrées à l'exécutable à la construction et lues une fois au démarrage.
// Les générateurs et les calculs sont référencés par nom ; chaque nom est implémenté ici en
// C++ et une fois en TypeScript (ui/src/shared/modules), vérifiés par la même table de
// vecteurs. Les définitions sont constantes : lecture sûre depuis n'importe quel fil.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/horloge.h"
#include "core/commun/json.h"

namespace korvan {

// Générateur de valeur initiale d'un champ (« auto » de la définition).
struct GenerateurValeur {
  std::string nom;      // "code_numerotation" ou "date_du_jour"
  std::string prefixe;  // pour "code_numerotation" : "COM", "CAT", "STO", "PER", "CAI"
};

struct ChampModule {
  std::string cle;
  std::string libelle;
  std::string type;  // texte, textarea, date, select, statut, entier, montant, calcule
  bool obligatoire = false;
  bool court = false;
  std::vector<std::string> options;
  std::optional<GenerateurValeur> generateur;
  std::string calcul;  // nom du calcul pour le type "calcule", sinon vide
};

struct Indicateur {
  std::string libelle;
  bool estMontant = false;
  std::string formule;  // "somme", "compte_statut" ou "compte"
  std::string champ;    // pour "somme"
  std::string statut;   // pour "compte_statut"
};

struct TriDefaut {
  std::string colonne;
  std::string sens;  // "asc" ou "desc"
};

struct ConfigModule {
  std::string id;
  std::string nom;
  std::string nomCourt;
  std::string icone;
  std::string table;
  std::string objetCentral;
  std::vector<ChampModule> champs;
  std::vector<std::string> colonnes;
  std::optional<TriDefaut> triDefaut;
  std::vector<Indicateur> indicateurs;
  Json documents;  // liste de descripteurs {id, nom, format, signable}
  Json exemples;   // liste de fiches partielles, trois par module
  Json definition; // la définition JSON complète, telle que lue
};

// Les cinq modules, dans l'ordre fixe module1..module5.
const std::vector<ConfigModule>& modulesAtelier();
const ConfigModule* trouverModule(std::string_view id);
const ConfigModule* trouverModuleParTable(std::string_view table);

// Premier champ de type "statut", ou nullptr.
const ChampModule* champStatut(const ConfigModule& module);

// Évalue les champs calculés dans l'ordre de définition ; un calcul voit ceux qui le précèdent.
void evaluerCalculs(const ConfigModule& module, Json& fiche);

// Valeurs initiales d'une nouvelle fiche ; `dateLocale` est la date du jour « JJ/MM/AAAA »
// et `annee` l'année courante de l'appareil, passées par l'appelant (horloge injectable).
Json valeursInitiales(const ConfigModule& module, std::int64_t maintenantMs, std::string_view dateLocale,
                      int annee);
// Même règle, la date et l'année locales étant tirées de l'horloge (fuseau de l'appareil).
Json valeursInitiales(const ConfigModule& module, const Horloge& horloge);

// Index secondaires de la table du module : cree_le, est_exemple, est_formation puis les
// quatre premières colonnes ; vides et doublons écartés (première occurrence gardée), `id`
// exclu car c'est la clé primaire.
std::vector<std::string> indexSecondaires(const ConfigModule& module);

}  // namespace korvan

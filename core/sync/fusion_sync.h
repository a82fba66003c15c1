// Règles pures de la fusion d'un paquet de synchronisation : égalité de deux fiches par valeur
// et fusion d'une table reçue avec la table locale. Sans état : sûr entre fils.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/json.h"

namespace korvan {

inline constexpr std::string_view kSourcePaquet = "paquet";
inline constexpr std::string_view kSourceWifi = "wifi";
// Enregistrement du formulaire du poste sur une version périmée (ecriture_poste.h).
inline constexpr std::string_view kSourcePoste = "poste";
// Changement d'un collaborateur tiré par le cycle d'échange, fait sur une version que le poste
// avait déjà dépassée : `local` = la fiche du poste, `distant` = celle du collaborateur.
inline constexpr std::string_view kSourceEquipe = "equipe";

// Un conflit en attente de décision. Pour la source "poste", c'est `distant` qui est la fiche
// stockée ici (null quand elle a disparu depuis) et `local` la saisie refusée.
struct ConflitSync {
  std::string table;
  std::string id;
  Json local;    // la fiche d'ici (null quand elle a disparu depuis)
  Json distant;  // celle de l'autre côté
  std::string source = std::string(kSourcePaquet);

  Json versJson() const;  // {table, id, local, distant, source}
  // Lecture défensive d'une entrée stockée : table de module, id texte non vide, distant objet
  // (pour "poste" : local objet, distant objet ou null).
  static std::optional<ConflitSync> depuisJson(const Json& j);
};

// Deux valeurs JSON égales par valeur : membres d'objets comme ensemble (l'ordre ne compte
// pas), tableaux dans l'ordre, nombres par leur valeur exacte (15000 == 15000.0).
bool valeursEgales(const Json& a, const Json& b);

// Deux fiches égales par valeur, `modifie_le` et `op_uuid` écartés : ce que l'écriture
// change à chaque fois sans rien dire du contenu.
bool fichesEgalesParValeur(const Json& a, const Json& b);

enum class IssueFusion { Ajouter, Remplacer, Conflit, Rien };

// La règle de fusion d'une fiche reçue (objet à `id` texte) face à celle d'ici (nullptr :
// absente) : absente, à ajouter ; version reçue plus grande, à remplacer ; même version et
// contenu différent, conflit ; sinon rien.
IssueFusion deciderFusion(const Json* locale, const Json& entrant);

struct ResultatFusion {
  std::vector<Json> aAjouter;
  std::vector<Json> aRemplacer;
  std::vector<ConflitSync> conflits;
};

// Fusion d'une table : `locaux` (liste stockée), `entrants` (fiches reçues, objets à `id` texte
// non vide), dans l'ordre reçu. Absente ici : à ajouter ; version reçue plus grande : à
// remplacer ; même version et contenu différent : conflit ; sinon rien. Un id répété dans le
// paquet est comparé à ce que sa première occurrence aura écrit.
ResultatFusion fusionnerTable(const Json& locaux, const std::vector<Json>& entrants, std::string_view table);

}  // namespace korvan

// Résultats de la formation (table `formation`), un par apprenant et par module, sous l'id
// « <apprenant>::<id du module> ». L'apprenant est le `nom_complet` du compte : l'appelant le
// prend dans la session, jamais dans les arguments. Aucune entrée de journal.
//
// Un résultat ne recule jamais : la note gardée est la meilleure obtenue, la référence du
// certificat est fixée à la première soumission, les dates de réussite et de délivrance à la
// première note d'au moins 14 ; rien de cela ne change ensuite. Même règle que l'interface
// (ui/src/features/formation/domain/notation.ts), qui l'applique seule sur un appareil
// collaborateur.
//
// Fils : comme BaseDonnees (la lecture et l'écriture d'un résultat forment une transaction).
#pragma once

#include <string>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class BaseDonnees;

inline constexpr int kSeuilReussite = 14;
inline constexpr const char* kMessageTentativeInvalide = "Résultat d'évaluation invalide.";

struct TentativeFormation {
  std::string moduleId;  // id d'un des cinq modules
  int note = 0;          // 0, 4, 8, 12, 16 ou 20
  std::string aujourdhui;   // JJ/MM/AAAA, date locale de l'appareil
  std::string reference;    // « CERT-ZTR-<MODULE>-dddd », retenue seulement sans référence gardée
};

// Lecture des arguments d'une commande {moduleId, note, aujourdhui, reference} ; refus
// (kMessageTentativeInvalide) pour un module inconnu, une note hors des six valeurs, une date ou
// une référence hors forme.
Resultat<TentativeFormation> lireTentativeFormation(const Json& args);

// Le résultat à stocker après la tentative, à partir de celui qui est gardé (objet ou null).
// Les membres gardés d'un mauvais type comptent pour absents.
Json appliquerTentativeFormation(const Json& garde, std::string_view apprenant, const TentativeFormation& t);

// Lit, applique et écrit dans une seule transaction ; rend le résultat stocké.
Resultat<Json> enregistrerResultatFormation(BaseDonnees& base, std::string_view apprenant,
                                            const TentativeFormation& t);

// Les résultats de l'apprenant, dans l'ordre d'insertion.
Resultat<Json> lireResultatsFormation(BaseDonnees& base, std::string_view apprenant);

}  // namespace korvan

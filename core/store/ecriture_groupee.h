// Écriture groupée des changements de fiches venus du réseau d'équipe : créations,
// modifications et suppressions de plusieurs tables et de plusieurs auteurs, dans leur ordre,
// par petites transactions (un fsync pour tout un groupe au lieu d'un par fiche). Chaque
// changement est écrit exactement comme par enregistrerFiche ou supprimerFiches (version,
// journal au nom de son auteur, tombstones, op_uuid), chacun avec son point de reprise.
//
// Les écritures ordinaires du poste passent devant : une transaction du groupe se termine dès
// qu'une d'elles attend le mutex d'écriture, et le groupe la laisse passer avant la suivante.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

class OperationsTransaction;

struct ChangementFiche {
  bool suppression = false;
  std::string table;
  std::string auteur;
  Json fiche;      // écriture : la fiche partielle
  std::string id;  // suppression : l'identifiant
  // Écriture : la version sur laquelle l'auteur a travaillé. La fiche stockée en porte une plus
  // récente (écrite ici sans qu'il la voie) : rien n'est écrit, `surConflit` garde les deux.
  std::optional<std::uint64_t> versionBase;
};

// Changements d'une transaction au plus. Une écriture du poste n'attend jamais toute la
// transaction : celle-ci se termine dès qu'elle attend (le changement en cours, puis la
// validation).
inline constexpr std::size_t kChangementsParTransaction = 64;

struct OptionsEcritureGroupee {
  std::size_t parTransaction = kChangementsParTransaction;
  // Consulté avant chaque transaction après la première ; faux : le groupe s'arrête là (budget
  // du cycle épuisé). Absent : tout est écrit.
  std::function<bool()> continuer;
  // Écriture périmée (voir ChangementFiche::versionBase), dans la transaction du groupe :
  // pose le conflit avec la fiche stockée. Un échec est un échec de stockage (la transaction
  // est annulée, le changement attend). Absent : le changement est refusé, rien n'est écrit.
  std::function<Resultat<void>(OperationsTransaction&, const ChangementFiche&, const Json& stockee)> surConflit;
};

struct BilanEcritureGroupee {
  // Une issue par changement traité (les premiers de la suite, dans l'ordre), tous validés sur
  // disque ; un refus du magasin (fiche invalide, trop grande…) laisse les autres s'écrire.
  // Une écriture périmée : erreur de code Conflit (conflit posé quand `surConflit` a réussi).
  std::vector<Resultat<void>> issues;
  // Échec de stockage : la transaction en cours est annulée, le reste n'est pas traité.
  std::optional<Erreur> echec;
};

}  // namespace korvan

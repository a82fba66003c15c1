// Enregistrement d'une fiche depuis le formulaire du poste, ouvert sur une version lue.
//
// Quand la fiche stockée porte une version plus récente que celle sur laquelle la saisie a été
// faite (un collaborateur, une autre fenêtre ou un paquet l'a changée pendant la saisie), rien
// n'est écrit : un conflit de source "poste" rejoint la liste en attente, `local` = la saisie
// (posée sur la fiche stockée, à la version lue), `distant` = la fiche stockée, et la boîte
// des conflits fait choisir. Lecture, décision et écriture (fiche ou conflit) tiennent dans UNE
// transaction : aucune écriture ne peut se glisser entre la comparaison et l'écriture.
//
// Sans version lue (création), ou en mode formation (fiches d'entraînement, hors journal et
// hors conflits), l'écriture est celle du magasin. Fils : sûr entre fils.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/sync/fusion_sync.h"

namespace korvan {

namespace message {
inline constexpr std::string_view kConflitEnregistrement =
    "Conflit détecté : choisissez la version dans la fenêtre de résolution.";
}  // namespace message

struct IssueEnregistrementPoste {
  Json fiche;                            // la fiche écrite ; null quand il y a conflit
  std::optional<ConflitSync> conflit;    // le conflit mis en attente, rien n'étant écrit
};

// La saisie telle que la boîte la montre et que « Garder ma version locale » l'écrira : la fiche
// stockée, chaque membre saisi par-dessus, la version lue et un nouvel op_uuid.
Json saisieEnConflit(const Json& stockee, const Json& saisie, std::uint64_t versionBase);

Resultat<IssueEnregistrementPoste> enregistrerFicheDuPoste(BaseDonnees& base, std::string_view table,
                                                           const Json& saisie, std::string_view auteur,
                                                           bool formation, std::optional<std::uint64_t> versionBase);

}  // namespace korvan

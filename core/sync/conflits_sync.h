// Conflits de synchronisation en attente, gardés dans `meta` ("conflits_sync") pour survivre à
// un redémarrage jusqu'au choix de l'utilisateur, et leur résolution.
//
// Résolution : dans UNE transaction du magasin, la fiche est relue. Si elle a changé depuis le
// conflit (autre version, autre opération ou autre contenu, ou disparue), rien n'est écrit : un
// conflit neuf remplace l'ancien, avec la fiche d'ici telle qu'elle est maintenant. Sinon la
// version gardée est stockée avec la version max(locale, distante) + 1, un nouvel op_uuid et
// `modifie_le` maintenant, le tombstone de la fiche est retiré, l'entrée
// "CONFLIT_RESOLU_LOCAL"/"CONFLIT_RESOLU_DISTANT" est ajoutée et le conflit quitte la liste.
// Fils : sûr entre fils (la base sérialise les écritures).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/sync/fusion_sync.h"

namespace korvan {

inline constexpr std::string_view kCleConflitsSync = "conflits_sync";

namespace message {
inline constexpr std::string_view kFicheChangeeDepuisConflit =
    "Cette fiche a changé depuis le conflit : comparez de nouveau les deux versions.";
inline constexpr std::string_view kConflitIntrouvable = "Aucun conflit en attente pour cette fiche.";
}  // namespace message

enum class ChoixConflit { Local, Distant };

// La liste en attente, dans l'ordre ; les entrées illisibles sont écartées.
Resultat<std::vector<ConflitSync>> conflitsEnAttente(BaseDonnees& base);
// Même lecture dans une transaction composée.
Resultat<std::vector<ConflitSync>> conflitsEnAttente(OperationsTransaction& ops);

// Ajoute des conflits dans la transaction de l'appelant : un conflit déjà en attente pour la
// même fiche (table, id) est remplacé à sa place, les autres vont à la fin.
Resultat<void> ajouterConflits(OperationsTransaction& ops, const std::vector<ConflitSync>& nouveaux);

struct IssueResolution {
  bool resolu = false;  // faux : la fiche avait bougé, un conflit neuf attend
  std::string message;
  std::vector<ConflitSync> restants;
};

// `auteur` : l'identifiant du compte de la session ; `maintenantMs` : l'instant du choix.
Resultat<IssueResolution> resoudreConflit(BaseDonnees& base, std::string_view table, std::string_view id,
                                          ChoixConflit choix, std::string_view auteur, std::int64_t maintenantMs);

// « Reporter » : vide la liste en attente.
Resultat<void> reporterConflits(BaseDonnees& base);

}  // namespace korvan

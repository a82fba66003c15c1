// Remplacement de la base entière par une copie restaurée, en deux temps. D'abord, programme
// en marche, la copie vérifiée est posée dans le dossier de données sous le nom
// « restauration-en-attente-<AAAAMMJJ-HHMMSS>.sqlite3 » (renommage atomique : sa présence
// veut dire qu'elle est entière). Ensuite, au démarrage suivant, base fermée et verrou pris,
// l'ancienne base est mise de côté (« <base>-avant-restauration-<AAAAMMJJ-HHMMSS>.sqlite3 »,
// son -wal avec elle) et la copie prend sa place.
//
// Chaque étape est un renommage dans un même dossier, rejoué tel quel après une coupure : le
// -wal de l'ancienne base part le premier (jamais appliqué à la nouvelle), puis l'ancienne
// base, puis la nouvelle arrive. Un arrêt à n'importe quel moment laisse l'ancienne base ou
// la nouvelle, jamais un mélange, et le démarrage suivant finit le travail.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

inline constexpr std::string_view kPrefixeRestaurationEnAttente = "restauration-en-attente-";

// Nom du fichier en attente pour l'horodatage « AAAAMMJJ-HHMMSS ».
std::string nomRestaurationEnAttente(std::string_view horodatage);

struct RestaurationAppliquee {
  std::filesystem::path ancienneBase;  // vide : il n'y avait pas de base
  std::string horodatage;
};

// À appeler verrou de la base pris, base fermée. nullopt : rien en attente. Erreur : un
// renommage a échoué (texte français) ; rien n'est perdu, le démarrage suivant reprend.
Resultat<std::optional<RestaurationAppliquee>> appliquerRestaurationEnAttente(const std::filesystem::path& dossier,
                                                                              std::string_view nomBase);

}  // namespace korvan

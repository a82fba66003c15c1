/*
 * Turns the outcome of a file write into one JSON shape whose three keys are present on success
 * and failure alike, so the caller can test ok first.
 */
#include "host/fichiers/fichier_ecrit.h"

namespace korvan {

Json reponseFichierEcrit(const Resultat<std::string>& chemin, std::string_view annonce) {
  if (!chemin)
    return Json{{"ok", false}, {"chemin", ""}, {"message", "Échec d'enregistrement Windows : " + chemin.message()}};
  return Json{{"ok", true},
              {"chemin", chemin.valeur()},
              {"message", std::string(annonce) + "Fichier enregistré dans : " + chemin.valeur()}};
}

}  // namespace korvan

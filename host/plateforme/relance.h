// Relance du programme sur lui-même (après la restauration d'une installation) : même
// exécutable, arguments donnés (UTF-8, sans le nom du programme), même environnement.
// Linux : le processus est remplacé (execv, même numéro de processus, mêmes sorties) ;
// Windows : un nouveau processus est lancé et celui-ci doit finir. Appelée quand tout est
// fermé (base, serveurs, fenêtre).
#pragma once

#include <string>
#include <vector>

#include "core/commun/resultat.h"

namespace korvan {

// Linux : ne revient qu'en cas d'échec. Windows : revient après le lancement. Erreur : texte
// français.
Resultat<void> relancerProgramme(const std::vector<std::string>& arguments);

}  // namespace korvan

// Description française d'un code d'erreur du système (errno) : ce qui atteint l'utilisateur
// ne doit jamais être le texte anglais de strerror. Fonction pure, sûre entre fils.
#pragma once

#include <string>

namespace korvan {

// « disque plein », « accès refusé »… ; un code inconnu donne « erreur système n° N ».
std::string descriptionErreurSysteme(int numero);

}  // namespace korvan

// Description française d'un code d'erreur du système (errno) : ce qui atteint l'utilisateur
// ne doit jamais être le texte anglais de strerror. Fonction pure, sûre entre fils.
#pragma once

#include <string>

namespace korvan {

// « disque plein », « accès refusé »… ; un code inconnu donne « erreur système n° N ».
std::string descriptionErreurSysteme(int numero);

// Même chose pour un code de GetLastError() ou de WSAGetLastError() (Windows seulement :
// définie par la couture de plate-forme, plateforme/erreur_windows.cpp).
std::string descriptionErreurWindows(unsigned long code);

}  // namespace korvan

// Sorties du programme. Sous Windows l'exécutable est une application fenêtrée (pas de console
// noire au double-clic) : lancé depuis une invite de commandes sans redirection, le mode
// « serve » se rattache à la console de son parent ; une erreur fatale sans sortie d'erreur
// visible s'affiche dans une boîte de message.
#pragma once

#include <string>

namespace korvan {

// Rattache stdout et stderr à la console du parent s'ils ne mènent nulle part (Windows).
void rattacherConsoleParent();
// Message d'une erreur qui arrête le programme : sortie d'erreur, ou boîte de message quand
// personne ne la lit.
void signalerErreurFatale(const std::string& message);

}  // namespace korvan

// Attente d'une demande d'arrêt du programme sans fenêtre (mode « serve ») : SIGINT ou SIGTERM
// sous Linux, Ctrl+C, fermeture de la console ou fin de session sous Windows.
#pragma once

#include <chrono>

namespace korvan {

// À appeler avant de créer le moindre fil (les signaux y sont bloqués pour tous les fils).
void preparerAttenteArret();
// Bloque jusqu'à la demande d'arrêt.
void attendreDemandeArret();
// Attend au plus `delai` ; vrai si l'arrêt a été demandé (la fenêtre surveille sa présence
// entre deux attentes).
bool attendreDemandeArretPendant(std::chrono::milliseconds delai);
// Fait revenir attendreDemandeArret() comme un signal d'arrêt ; sûr depuis tout fil.
void demanderArretProgramme();

}  // namespace korvan

// Attente d'une demande d'arrêt du programme sans fenêtre (mode « serve ») : SIGINT ou SIGTERM
// sous Linux, Ctrl+C, fermeture de la console ou fin de session sous Windows.
#pragma once

namespace korvan {

// À appeler avant de créer le moindre fil (les signaux y sont bloqués pour tous les fils).
void preparerAttenteArret();
// Bloque jusqu'à la demande d'arrêt.
void attendreDemandeArret();

}  // namespace korvan

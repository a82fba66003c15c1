// Noms des événements du retour arrière (bouton Retour d'Android, Échap, geste) : la coquille
// reçoit « korvan-back », puis demande d'abord à l'écran de module (annulable) et au calendrier
// ouvert de fermer ce qu'ils montrent.
export const EVENEMENT_RETOUR = 'korvan-back';
export const EVENEMENT_RETOUR_MODULE = 'korvan-back-module';
export const EVENEMENT_RETOUR_CALENDRIER = 'korvan-back-cal';

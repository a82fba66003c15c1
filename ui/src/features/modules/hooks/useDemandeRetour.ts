// Demande de retour que la coquille envoie (annulable) avant de dépiler sa propre navigation :
// l'écran l'annule quand il avait lui-même quelque chose à fermer.
import { useEffect } from 'react';
import { useDerniere } from '@/shared/react/useDerniere';
import { EVENEMENT_RETOUR_MODULE } from '@/shared/navigation/evenements-retour';

/** `fermer` rend vrai quand il a fermé quelque chose (dialogue, vue, outils). */
export function useDemandeRetour(fermer: () => boolean): void {
  const fermerRef = useDerniere(fermer);
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (fermerRef.current()) e.preventDefault();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, [fermerRef]);
}

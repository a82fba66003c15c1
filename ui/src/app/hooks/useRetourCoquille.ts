// Demande de retour (bouton, geste, touche) : ferme d'abord ce qui est ouvert, dans l'ordre des
// règles de navigation, puis laisse l'écran module fermer ce qu'il a, enfin dépile.
import { useEffect, useRef } from 'react';
import { premierRetour } from '@/app/navigation/navigation';
import { EVENEMENT_RETOUR, EVENEMENT_RETOUR_CALENDRIER, EVENEMENT_RETOUR_MODULE } from '@/shared/navigation/evenements-retour';

export function demanderRetour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

export interface EtatRetour {
  protectionOuverte: boolean;
  sauvegardeOuverte: boolean;
  conflitsEnAttente: boolean;
  tiroirOuvert: boolean;
  fermerProtection: () => void;
  fermerSauvegarde: () => void;
  reporterConflits: () => void;
  fermerTiroirs: () => void;
  reculer: () => void;
}

export function useRetourCoquille(etat: EtatRetour): void {
  // Le gestionnaire de la fenêtre lit l'état le plus récent.
  const courant = useRef(etat);
  courant.current = etat;

  useEffect(() => {
    const surRetour = () => {
      const e = courant.current;
      switch (
        premierRetour({
          calendrierOuvert: document.querySelector('.korvan-cal-popover') !== null,
          protectionOuverte: e.protectionOuverte,
          sauvegardeOuverte: e.sauvegardeOuverte,
          conflitsEnAttente: e.conflitsEnAttente,
          tiroirOuvert: e.tiroirOuvert,
        })
      ) {
        case 'calendrier':
          window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
          return;
        case 'protection':
          e.fermerProtection();
          return;
        case 'tiroirs':
          e.fermerTiroirs();
          return;
        case 'sauvegarde':
          e.fermerSauvegarde();
          return;
        case 'conflits':
          e.reporterConflits();
          return;
        case 'module': {
          const demande = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
          if (!window.dispatchEvent(demande)) return;
          e.reculer();
        }
      }
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, []);
}

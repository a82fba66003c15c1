// État du serveur du réseau local tenu par la coquille, partagé avec l'écran Équipe sans passer
// par les propriétés : la coquille le relit, l'écran le change en basculant ou en révoquant.
import { useSyncExternalStore } from 'react';
import { ETAT_SERVEUR_INITIAL, type EtatServeurWifi } from '@/shared/donnees/formes';

export interface EtatServeurPartage {
  lire(): EtatServeurWifi;
  publier(etat: EtatServeurWifi): void;
  abonner(rappel: () => void): () => void;
}

export function creerEtatServeurPartage(initial: EtatServeurWifi = ETAT_SERVEUR_INITIAL): EtatServeurPartage {
  let courant: EtatServeurWifi = { ...initial, sessions: [...initial.sessions] };
  const abonnes = new Set<() => void>();
  return {
    lire: () => courant,
    publier(etat) {
      courant = etat;
      for (const a of [...abonnes]) a();
    },
    abonner(rappel) {
      abonnes.add(rappel);
      return () => {
        abonnes.delete(rappel);
      };
    },
  };
}

// Celui de la page : une coquille par page.
export const etatServeurPage = creerEtatServeurPartage();

export function useEtatServeur(partage: EtatServeurPartage = etatServeurPage): EtatServeurWifi {
  return useSyncExternalStore(partage.abonner, partage.lire, partage.lire);
}

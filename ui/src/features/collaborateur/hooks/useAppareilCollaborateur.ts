// Raccord React du client d'un appareil collaborateur : état observé, boucle de 4 000 ms
// (rejeu quand la file n'est pas vide, sinon rafraîchissement) tant qu'un compte est connecté,
// et relecture de la file et des conflits quand un autre onglet les change.
import { useEffect, useSyncExternalStore } from 'react';
import { CLE_CONFLITS_WIFI } from '@/features/collaborateur/domain/conflits-wifi';
import type { ControleurSecondaire, EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { CLE_FILE_HORS_LIGNE } from '@/features/collaborateur/domain/file-hors-ligne';
import type { Fiche } from '@/shared/donnees/fiche';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { ConfigModule } from '@/shared/modules/types';

export const INTERVALLE_ECHANGE_MS = 4000;

const SANS_CONTROLEUR = { abonner: () => () => undefined, lire: () => null };

export function useEtatSecondaire(controleur: ControleurSecondaire | null): EtatSecondaire | null {
  const c = controleur ?? SANS_CONTROLEUR;
  return useSyncExternalStore(c.abonner, c.lire);
}

export function useBoucleSecondaire(controleur: ControleurSecondaire | null, actif: boolean, intervalleMs = INTERVALLE_ECHANGE_MS): void {
  useEffect(() => {
    if (!controleur || !actif) return undefined;
    const minuterie = setInterval(() => void controleur.synchroniser(), intervalleMs);
    return () => clearInterval(minuterie);
  }, [controleur, actif, intervalleMs]);

  useEffect(() => {
    if (!controleur) return undefined;
    const surStockage = (e: StorageEvent) => {
      if (e.key === null || e.key === CLE_FILE_HORS_LIGNE || e.key === CLE_CONFLITS_WIFI) controleur.relireStockage();
    };
    window.addEventListener('storage', surStockage);
    return () => window.removeEventListener('storage', surStockage);
  }, [controleur]);
}

/** Compteurs de l'accueil tirés des tables partagées, fiches de formation exclues. */
export function compteursDesTables(tables: Readonly<Record<string, readonly Fiche[]>>, modules: readonly ConfigModule[]): CompteursAccueil {
  const compteurs: Record<string, number> = {};
  let total = 0;
  for (const m of modules) {
    const n = (tables[m.table] ?? []).filter((f) => f.est_formation !== true).length;
    compteurs[m.id] = n;
    total += n;
  }
  compteurs.total = total;
  return compteurs;
}

// Stockage de préférences en mémoire, pour les tests et les contextes sans localStorage.
import type { StockagePreferences } from '@/features/modules/preferences/stockage';

export interface StockageMemoire extends StockagePreferences {
  readonly valeurs: Map<string, string>;
}

/** Stockage en mémoire, éventuellement prérempli ; `valeurs` expose son contenu. */
export function stockageMemoire(initial: Readonly<Record<string, string>> = {}): StockageMemoire {
  const valeurs = new Map(Object.entries(initial));
  return {
    valeurs,
    getItem: (cle) => valeurs.get(cle) ?? null,
    setItem: (cle, texte) => {
      valeurs.set(cle, String(texte));
    },
    removeItem: (cle) => {
      valeurs.delete(cle);
    },
  };
}

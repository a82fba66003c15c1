// Préférences locales de l'interface vues par le moteur de modules (brouillons). Toute erreur
// du stockage est ignorée : lire donne null, écrire et retirer ne font rien.
export interface StockagePreferences {
  lire(cle: string): string | null;
  ecrire(cle: string, valeur: string): void;
  retirer(cle: string): void;
}

export function stockageSur(source: () => Storage | null | undefined): StockagePreferences {
  return {
    lire(cle) {
      try {
        return source()?.getItem(cle) ?? null;
      } catch {
        return null;
      }
    },
    ecrire(cle, valeur) {
      try {
        source()?.setItem(cle, valeur);
      } catch {
        // Stockage plein ou refusé : la saisie continue sans brouillon.
      }
    },
    retirer(cle) {
      try {
        source()?.removeItem(cle);
      } catch {
        // idem
      }
    },
  };
}

export const stockageLocal: StockagePreferences = stockageSur(() => (typeof window === 'undefined' ? null : window.localStorage));

/** Stockage en mémoire, pour les essais. */
export function stockageMemoire(initial: Record<string, string> = {}): StockagePreferences & { contenu: Map<string, string> } {
  const contenu = new Map(Object.entries(initial));
  return {
    contenu,
    lire: (cle) => contenu.get(cle) ?? null,
    ecrire: (cle, valeur) => void contenu.set(cle, valeur),
    retirer: (cle) => void contenu.delete(cle),
  };
}

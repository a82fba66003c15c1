// La seule enveloppe des stockages de la page (préférences locales, session) : toute erreur de
// stockage (navigateur qui refuse, quota, accès interdit) est ignorée ; la lecture rend alors
// null et l'appelant prend ses défauts. Les essais donnent un stockage en mémoire.
export interface Stockage {
  lire(cle: string): string | null;
  ecrire(cle: string, valeur: string): void;
  retirer(cle: string): void;
}

// Ce que l'enveloppe utilise d'un `Storage`.
export type StorageBrut = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** Enveloppe un `Storage` atteint à chaque appel (son accès même peut lever). */
export function envelopper(obtenir: () => StorageBrut): Stockage {
  return {
    lire(cle) {
      try {
        return obtenir().getItem(cle);
      } catch {
        return null;
      }
    },
    ecrire(cle, valeur) {
      try {
        obtenir().setItem(cle, valeur);
      } catch {
        // Préférence non gardée : les défauts serviront au prochain démarrage.
      }
    },
    retirer(cle) {
      try {
        obtenir().removeItem(cle);
      } catch {
        // idem
      }
    },
  };
}

// Les accès à window.localStorage peuvent eux-mêmes lever : ils sont faits à chaque appel.
export const stockageLocal: Stockage = envelopper(() => window.localStorage);
export const stockageSession: Stockage = envelopper(() => window.sessionStorage);

// Stockage en mémoire pour les essais ; `enPanne` simule un stockage qui lève partout.
export function stockageMemoire(initial: Record<string, string> = {}, enPanne = false): Stockage & {
  contenu: Map<string, string>;
} {
  const contenu = new Map(Object.entries(initial));
  const verifier = () => {
    if (enPanne) throw new Error('stockage indisponible');
  };
  const brut: StorageBrut = {
    getItem: (cle: string) => (verifier(), contenu.get(cle) ?? null),
    setItem: (cle: string, valeur: string) => (verifier(), void contenu.set(cle, String(valeur))),
    removeItem: (cle: string) => (verifier(), void contenu.delete(cle)),
  };
  return Object.assign(envelopper(() => brut), { contenu });
}

/** JSON stocké sous la clé, undefined quand il manque ou ne se lit pas. */
export function lireJson(stockage: Stockage, cle: string): unknown {
  const texte = stockage.lire(cle);
  if (texte === null) return undefined;
  try {
    return JSON.parse(texte) as unknown;
  } catch {
    return undefined;
  }
}

/** Vrai pour un objet JSON (ni tableau, ni null). */
export function estObjetJson(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

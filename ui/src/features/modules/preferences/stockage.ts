// Accès aux préférences locales de l'interface (localStorage dans la page). Le stockage est
// passé par l'appelant : les tests donnent un stockage en mémoire. Un stockage indisponible ou
// plein ne fait jamais échouer l'appelant : la lecture donne null, l'écriture est ignorée.

/** Ce que les préférences utilisent d'un `Storage`. */
export type StockagePreferences = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** Texte stocké sous la clé, null quand il n'y en a pas ou que le stockage refuse la lecture. */
export function lireTexte(stockage: StockagePreferences, cle: string): string | null {
  try {
    return stockage.getItem(cle);
  } catch {
    return null;
  }
}

/** JSON stocké sous la clé, undefined quand il manque ou ne se lit pas. */
export function lireJson(stockage: StockagePreferences, cle: string): unknown {
  const texte = lireTexte(stockage, cle);
  if (texte === null) return undefined;
  try {
    return JSON.parse(texte) as unknown;
  } catch {
    return undefined;
  }
}

/** Écrit le texte ; faux quand le stockage refuse (la valeur précédente reste alors en place). */
export function ecrireTexte(stockage: StockagePreferences, cle: string, texte: string): boolean {
  try {
    stockage.setItem(cle, texte);
    return true;
  } catch {
    return false;
  }
}

/** Retire la clé ; un refus est ignoré. */
export function retirerCle(stockage: StockagePreferences, cle: string): void {
  try {
    stockage.removeItem(cle);
  } catch {
    // Préférence laissée en place : rien d'autre à faire.
  }
}

/** Vrai pour un objet JSON (ni tableau, ni null). */
export function estObjetJson(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

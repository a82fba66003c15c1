// Ordres de la liste : chargement (dernière modification d'abord) et tri par colonne
// (numérique, date, ou collation française), stable.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { estColonneMontant, texteStocke } from '@/features/modules/domain/colonne-montant';

export type SensTri = 'asc' | 'desc';

const COLLATION = new Intl.Collator('fr');
const FORME_JJMMAAAA = /^(\d{2})\/(\d{2})\/(\d{4})$/;

/** Fiches chargées rangées par `modifie_le` décroissant (comparaison de textes ISO), stable. */
export function ordonnerParModification<T extends ValeursFiche>(fiches: readonly T[]): T[] {
  const cle = (f: T) => texteStocke(f.modifie_le);
  return [...fiches].sort((a, b) => {
    const x = cle(a);
    const y = cle(b);
    return x < y ? 1 : x > y ? -1 : 0;
  });
}

/** Date « JJ/MM/AAAA » réécrite en « AAAA-MM-JJ » pour la comparer ; tout autre texte inchangé. */
export function cleTriDate(texte: string): string {
  const m = FORME_JJMMAAAA.exec(texte);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : texte;
}

type Comparateur = (a: ValeursFiche, b: ValeursFiche) => number;

function comparateur(module: ConfigModule, cle: string): Comparateur {
  const champ = module.champs.find((c) => c.cle === cle);
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) {
    return (a, b) => versNombre(a[cle]) - versNombre(b[cle]);
  }
  if (champ?.type === 'date') {
    return (a, b) => {
      const x = cleTriDate(texteStocke(a[cle]));
      const y = cleTriDate(texteStocke(b[cle]));
      return x < y ? -1 : x > y ? 1 : 0;
    };
  }
  return (a, b) => COLLATION.compare(texteStocke(a[cle]), texteStocke(b[cle]));
}

/**
 * Tri stable par un champ : numérique pour un montant (règle des colonnes) ou un entier (absent
 * ou vide = 0), chronologique pour une date JJ/MM/AAAA, sinon collation française (une clé
 * inconnue du module aussi). Sans champ de tri, l'ordre reçu.
 */
export function trierFiches<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], cle: string, sens: SensTri): T[] {
  if (cle === '') return [...fiches];
  const compare = comparateur(module, cle);
  const signe = sens === 'asc' ? 1 : -1;
  return [...fiches].sort((a, b) => signe * compare(a, b) || 0);
}

/** Tri après un clic d'en-tête : la même colonne inverse le sens, une autre commence croissante. */
export function triApresClic(courant: { triColonne: string; triSens: SensTri }, cle: string): { triColonne: string; triSens: SensTri } {
  if (courant.triColonne === cle) return { triColonne: cle, triSens: courant.triSens === 'asc' ? 'desc' : 'asc' };
  return { triColonne: cle, triSens: 'asc' };
}

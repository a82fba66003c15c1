// Ordres de la liste : chargement (dernière modification d'abord) et tri par colonne
// (numérique, date, ou collation française), stable.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { estColonneMontant, texteStocke } from '@/features/modules/domain/colonne-montant';
import { comparerCollation, ordreCollation } from '@/features/modules/domain/tri-collation';

export type SensTri = 'asc' | 'desc';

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

/**
 * Tri stable par un champ : numérique pour un montant (règle des colonnes) ou un entier (absent
 * ou vide = 0), chronologique pour une date JJ/MM/AAAA, sinon collation française (une clé
 * inconnue du module aussi). Sans champ de tri, l'ordre reçu. Les clés sont extraites une fois
 * par fiche, pas à chaque comparaison.
 */
export function trierFiches<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], cle: string, sens: SensTri): T[] {
  if (cle === '') return [...fiches];
  const signe = sens === 'asc' ? 1 : -1;
  const champ = module.champs.find((c) => c.cle === cle);
  const n = fiches.length;
  let ordre: number[];
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) {
    const cles = new Float64Array(n);
    for (let i = 0; i < n; i++) cles[i] = versNombre((fiches[i] as T)[cle]);
    ordre = Array.from({ length: n }, (_, i) => i);
    ordre.sort((a, b) => signe * ((cles[a] as number) - (cles[b] as number)) || a - b);
  } else if (champ?.type === 'date') {
    const cles = fiches.map((f) => cleTriDate(texteStocke(f[cle])));
    ordre = Array.from({ length: n }, (_, i) => i);
    ordre.sort((a, b) => {
      const x = cles[a] as string;
      const y = cles[b] as string;
      return x < y ? -signe : x > y ? signe : a - b;
    });
  } else {
    ordre = ordreCollation(
      fiches.map((f) => texteStocke(f[cle])),
      signe,
    );
  }
  return ordre.map((i) => fiches[i] as T);
}

/** Le tri par `cle` est-il numérique, par date, ou absent (pas de collation) ? Le cœur sait alors le refaire. */
export function triSansCollation(module: ConfigModule, cle: string): boolean {
  if (cle === '') return true;
  const champ = module.champs.find((c) => c.cle === cle);
  return champ !== undefined && (estColonneMontant(champ) || champ.type === 'entier' || champ.type === 'date');
}

/** Égalité de deux fiches pour le tri par `cle` (mêmes règles que trierFiches). */
export function egalesPourTri(module: ConfigModule, cle: string): (a: ValeursFiche, b: ValeursFiche) => boolean {
  const champ = module.champs.find((c) => c.cle === cle);
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) return (a, b) => versNombre(a[cle]) === versNombre(b[cle]);
  if (champ?.type === 'date') return (a, b) => cleTriDate(texteStocke(a[cle])) === cleTriDate(texteStocke(b[cle]));
  return (a, b) => comparerCollation(texteStocke(a[cle]), texteStocke(b[cle])) === 0;
}

/** Tri après un clic d'en-tête : la même colonne inverse le sens, une autre commence croissante. */
export function triApresClic(courant: { triColonne: string; triSens: SensTri }, cle: string): { triColonne: string; triSens: SensTri } {
  if (courant.triColonne === cle) return { triColonne: cle, triSens: courant.triSens === 'asc' ? 'desc' : 'asc' };
  return { triColonne: cle, triSens: 'asc' };
}

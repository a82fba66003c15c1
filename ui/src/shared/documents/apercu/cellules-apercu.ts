// Alignement et marges d'une cellule de l'aperçu (et de la page d'impression) : l'alignement
// effectif de la cellule quand la demande le donne, sinon celui de la colonne, sinon à gauche ;
// « middle » à défaut ; la marge de `pad`, sinon la densité du tableau, sinon « normal ».
import type {
  AlignementEffectif,
  AlignementHorizontal,
  AlignementVertical,
  DemandeDocumentA4,
  Densite,
} from '@/shared/documents/demande-document';

/** Marges intérieures CSS (verticale, puis horizontale) par densité. */
export const MARGES_CSS: Readonly<Record<Densite, string>> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

const H: readonly string[] = ['left', 'center', 'right'];
const V: readonly string[] = ['top', 'middle', 'bottom'];
const estH = (v: unknown): v is AlignementHorizontal => typeof v === 'string' && H.includes(v);
const estV = (v: unknown): v is AlignementVertical => typeof v === 'string' && V.includes(v);
const estDensite = (v: unknown): v is Densite => typeof v === 'string' && Object.hasOwn(MARGES_CSS, v);

export interface StyleCellule {
  textAlign: AlignementHorizontal;
  verticalAlign: AlignementVertical;
  padding: string;
}

function style(
  effectif: Partial<AlignementEffectif> | undefined,
  colonne: unknown,
  densite: unknown,
  hDefaut: AlignementHorizontal,
): StyleCellule {
  const h = estH(effectif?.h) ? effectif.h : estH(colonne) ? colonne : hDefaut;
  const v = estV(effectif?.v) ? effectif.v : 'middle';
  const pad = estDensite(effectif?.pad) ? effectif.pad : estDensite(densite) ? densite : 'normal';
  return { textAlign: h, verticalAlign: v, padding: MARGES_CSS[pad] };
}

export function styleEntete(d: DemandeDocumentA4, colonne: number): StyleCellule {
  return style(d.alignementsEntetes?.[colonne], d.alignements?.[colonne], d.densiteTableau, 'left');
}

/** `rangee` est l'indice de la rangée dans tout le document, pas dans la page. */
export function styleCorps(d: DemandeDocumentA4, rangee: number, colonne: number): StyleCellule {
  return style(d.alignementsCellules?.[rangee]?.[colonne], d.alignements?.[colonne], d.densiteTableau, 'left');
}

/** Totaux : l'alignement de la colonne, sinon à gauche pour la première, à droite ensuite. */
export function styleTotaux(d: DemandeDocumentA4, colonne: number): StyleCellule {
  return style(undefined, d.alignements?.[colonne], d.densiteTableau, colonne === 0 ? 'left' : 'right');
}

/** Largeurs de `largeursColonnes` quand il y en a une par en-tête, sinon parts égales. */
export function largeursColonnesApercu(d: DemandeDocumentA4): string[] {
  const n = Math.max(1, d.entetes.length);
  const donnees = d.largeursColonnes;
  if (donnees && donnees.length === d.entetes.length && donnees.every((l) => /^\d+(\.\d+)?%$/.test(l))) return [...donnees];
  return Array.from({ length: d.entetes.length }, () => `${100 / n}%`);
}

// Ce qui dépend de l'orientation d'une page A4 dans les documents : nombre de colonnes d'une
// liste, de champs d'une fiche vierge et de rangées d'une fiche vierge, libellés et formats.
import type { Orientation } from '@/shared/documents/demande-document';

export interface GeometrieA4 {
  largeurPt: number;
  hauteurPt: number;
  largeurUtilePt: number;
  margePt: number;
  margeCssMm: number;
  maxColonnes: number;
  maxChampsVierge: number;
  taillePolicePt: number;
}

export const GEOMETRIES_A4: Readonly<Record<Orientation, Readonly<GeometrieA4>>> = {
  portrait: {
    largeurPt: 595.28,
    hauteurPt: 841.89,
    largeurUtilePt: 539,
    margePt: 28,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
  },
  landscape: {
    largeurPt: 841.89,
    hauteurPt: 595.28,
    largeurUtilePt: 786,
    margePt: 28,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
  },
};

/** Libellés des messages : « Portrait (A4 vertical) », « Paysage (A4 horizontal) ». */
export const LIBELLES_ORIENTATION_DOCUMENT: Readonly<Record<Orientation, string>> = {
  portrait: 'Portrait (A4 vertical)',
  landscape: 'Paysage (A4 horizontal)',
};

/** Noms courts des boutons et des lignes d'état : « Portrait », « Paysage ». */
export const NOMS_ORIENTATION_DOCUMENT: Readonly<Record<Orientation, string>> = {
  portrait: 'Portrait',
  landscape: 'Paysage',
};

/** Format du pied de page et de l'en-tête : « A4 Portrait », « A4 Paysage ». */
export function formatA4(orientation: Orientation): string {
  return `A4 ${NOMS_ORIENTATION_DOCUMENT[orientation]}`;
}

/** Dimensions lues sous le titre de l'aperçu. */
export function tailleA4Mm(orientation: Orientation): string {
  return orientation === 'portrait' ? '210 × 297 mm' : '297 × 210 mm';
}

/** Toute valeur autre que « landscape » donne le portrait, comme le moteur de rendu. */
export function orientationOuPortrait(valeur: unknown): Orientation {
  return valeur === 'landscape' ? 'landscape' : 'portrait';
}

// Zoom de l'aperçu. « Largeur » fait tenir la largeur de la page dans la zone visible, « Page »
// la page entière, jamais au-dessus de 100 % ; « − » et « + » passent en zoom manuel par pas de
// 0,12. Le facteur reste toujours entre 0,2 et 2.
import type { Orientation } from '@/shared/documents/demande-document';

export type ModeZoom = 'largeur' | 'page' | 'manuel';

export const ZOOM_MIN = 0.2;
export const ZOOM_MAX = 2;
export const PAS_ZOOM = 0.12;

export interface Dimensions {
  largeur: number;
  hauteur: number;
}

/** Page dessinée en pixels avant le zoom (la hauteur est un minimum). */
export function dimensionsPage(orientation: Orientation): Dimensions {
  return orientation === 'portrait' ? { largeur: 794, hauteur: 1123 } : { largeur: 1123, hauteur: 794 };
}

const dimensionUtile = (n: number) => Math.max(240, (Number.isFinite(n) ? n : 0) - 20);

/** Zone visible comptée moins 20 pixels, et au moins 240 pixels dans chaque sens. */
export function zoneUtile(largeur: number, hauteur: number): Dimensions {
  return { largeur: dimensionUtile(largeur), hauteur: dimensionUtile(hauteur) };
}

// Arrondi au millionième : 1 + 8 × 0,12 reste 1,96 et ne glisse pas sous 2 au pas suivant.
const arrondi = (f: number) => Math.round(f * 1e6) / 1e6;

export function facteurBorne(f: number): number {
  if (!Number.isFinite(f)) return 1;
  return arrondi(Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, f)));
}

/** Facteur d'un mode d'ajustement, pour la zone visible brute et la page. */
export function facteurAjuste(mode: 'largeur' | 'page', zone: Dimensions, page: Dimensions): number {
  const utile = zoneUtile(zone.largeur, zone.hauteur);
  const largeur = utile.largeur / page.largeur;
  const f = mode === 'largeur' ? largeur : Math.min(largeur, utile.hauteur / page.hauteur);
  return facteurBorne(Math.min(1, f));
}

export function zoomPlus(f: number): number {
  return facteurBorne(f + PAS_ZOOM);
}

export function zoomMoins(f: number): number {
  return facteurBorne(f - PAS_ZOOM);
}

/** « 73 % ». */
export function texteZoom(f: number): string {
  return `${Math.round(f * 100)} %`;
}

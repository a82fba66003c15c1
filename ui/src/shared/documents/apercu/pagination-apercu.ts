// Découpage des rangées du corps en pages de l'aperçu : 16 en portrait, 10 en paysage ; un
// document sans rangée a une page. Les totaux et la signature ne vont que sur la dernière.
import type { Orientation } from '@/shared/documents/demande-document';

export const RANGEES_PAR_PAGE: Readonly<Record<Orientation, number>> = { portrait: 16, landscape: 10 };

export function nombrePagesApercu(nombreRangees: number, orientation: Orientation): number {
  return Math.max(1, Math.ceil(Math.max(0, nombreRangees) / RANGEES_PAR_PAGE[orientation]));
}

/** Page ramenée entre 1 et le nombre de pages. */
export function pageBornee(page: number, nombrePages: number): number {
  if (!Number.isFinite(page)) return 1;
  return Math.min(Math.max(1, Math.trunc(page)), Math.max(1, nombrePages));
}

/** Indices [début, fin[ des rangées de la page (comptée depuis 1, bornée). */
export function rangeesDeLaPage(nombreRangees: number, orientation: Orientation, page: number): { debut: number; fin: number } {
  const parPage = RANGEES_PAR_PAGE[orientation];
  const p = pageBornee(page, nombrePagesApercu(nombreRangees, orientation));
  const debut = (p - 1) * parPage;
  return { debut, fin: Math.min(nombreRangees, debut + parPage) };
}

/** « Page 2 / 3 ». */
export function indicateurPage(page: number, nombrePages: number): string {
  return `Page ${page} / ${nombrePages}`;
}

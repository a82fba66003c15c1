// Pages de l'aperçu et de la page d'impression : le découpage de la demande (rangées du corps
// par page, celui que suit le PDF) ; un document sans rangée a une page. Les totaux et la
// signature ne vont que sur la dernière.

export function nombrePagesApercu(decoupage: readonly number[]): number {
  return Math.max(1, decoupage.length);
}

/** Page ramenée entre 1 et le nombre de pages. */
export function pageBornee(page: number, nombrePages: number): number {
  if (!Number.isFinite(page)) return 1;
  return Math.min(Math.max(1, Math.trunc(page)), Math.max(1, nombrePages));
}

/** Indices [début, fin[ des rangées de la page (comptée depuis 1, bornée). */
export function rangeesDeLaPage(decoupage: readonly number[], page: number): { debut: number; fin: number } {
  const p = pageBornee(page, nombrePagesApercu(decoupage));
  let debut = 0;
  for (let i = 0; i < p - 1; i++) debut += decoupage[i] ?? 0;
  return { debut, fin: debut + (decoupage[p - 1] ?? 0) };
}

/** « Page 2 / 3 ». */
export function indicateurPage(page: number, nombrePages: number): string {
  return `Page ${page} / ${nombrePages}`;
}

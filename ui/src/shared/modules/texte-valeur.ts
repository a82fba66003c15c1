// Texte d'une valeur stockée d'une fiche, tel que la liste, la fiche et les documents le montrent.

/** Valeur stockée en texte : vide pour une valeur absente, sinon telle quelle (nombres en chiffres). */
export function texteStocke(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  if (typeof valeur === 'object') return JSON.stringify(valeur);
  return String(valeur);
}

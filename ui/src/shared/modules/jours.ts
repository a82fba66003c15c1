// Dates métier JJ/MM/AAAA comptées en jours (jour 0 = 01/01/1970), pour les échéances et les
// mois des tableaux de bord : des entiers se comparent et se soustraient sans fuseau horaire.

const FORME = /^\s*(\d{2})\/(\d{2})\/(\d{4})\s*$/;
const MS_JOUR = 86_400_000;

/** Jour d'une date JJ/MM/AAAA existante (années 1900 à 2100), sinon null. */
export function jourDeDate(texte: unknown): number | null {
  if (typeof texte !== 'string') return null;
  const m = FORME.exec(texte);
  if (!m) return null;
  const jour = Number(m[1]);
  const mois = Number(m[2]);
  const annee = Number(m[3]);
  if (mois < 1 || mois > 12 || annee < 1900 || annee > 2100 || jour < 1) return null;
  const t = Date.UTC(annee, mois - 1, jour);
  // Un 31/02 glisserait au mois suivant : refusé.
  if (new Date(t).getUTCDate() !== jour) return null;
  return t / MS_JOUR;
}

/** Jour du calendrier local d'un instant (l'atelier vit à l'heure du poste). */
export function jourLocal(instant: Date): number {
  return Date.UTC(instant.getFullYear(), instant.getMonth(), instant.getDate()) / MS_JOUR;
}

/** JJ/MM/AAAA d'un jour. */
export function dateDeJour(jour: number): string {
  const d = new Date(jour * MS_JOUR);
  const dd = String(d.getUTCDate()).padStart(2, '0');
  const mm = String(d.getUTCMonth() + 1).padStart(2, '0');
  return `${dd}/${mm}/${d.getUTCFullYear()}`;
}

/** Mois d'un jour, compté depuis janvier de l'an 0 (année × 12 + mois − 1). */
export function moisDeJour(jour: number): number {
  const d = new Date(jour * MS_JOUR);
  return d.getUTCFullYear() * 12 + d.getUTCMonth();
}

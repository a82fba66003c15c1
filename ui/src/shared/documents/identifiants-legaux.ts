// Identifiants légaux de l'organisme (NIU, numéro d'identification unique du contribuable ;
// RCCM, registre du commerce), membres facultatifs de la structure : imprimés sous le nom dans
// l'en-tête de chaque document quand ils sont remplis.
import type { Structure } from '@/shared/comptes/compte';

const texte = (v: unknown): string => (typeof v === 'string' ? v.trim() : '');

/** « NIU : … » puis « RCCM : … », pour ceux qui sont remplis. */
export function lignesIdentifiantsLegaux(s: Pick<Structure, 'niu' | 'rccm'>): string[] {
  const lignes: string[] = [];
  if (texte(s.niu) !== '') lignes.push(`NIU : ${texte(s.niu)}`);
  if (texte(s.rccm) !== '') lignes.push(`RCCM : ${texte(s.rccm)}`);
  return lignes;
}

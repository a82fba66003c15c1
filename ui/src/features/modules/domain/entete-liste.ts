// Ligne sous le nom du module dans la liste : nombre de lignes visibles et mentions.
import type { ValeursFiche } from '@/shared/modules/types';
import { estExemple } from '@/features/modules/domain/exemple';

/**
 * « <n> élément » (« éléments » au-delà de 1), suivi de « (exemples) » quand toutes les lignes
 * visibles, au moins une, sont des exemples, et de « · Lecture seule » quand le rôle ne peut
 * pas écrire.
 */
export function texteNombreElements(
  visibles: readonly ValeursFiche[],
  peutEcrire: boolean,
  // Compte de toutes les lignes visibles quand seules les premières sont là (aperçu du cœur).
  compte?: { total: number; exemples: boolean } | null,
): string {
  const n = compte ? compte.total : visibles.length;
  let texte = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (compte ? compte.exemples : n > 0 && visibles.every(estExemple)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}

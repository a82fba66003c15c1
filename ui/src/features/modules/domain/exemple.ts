// Fiches d'exemple : le drapeau `est_exemple` tel que le cœur le stocke (booléen, ou 1 venu
// d'une ligne SQLite).
import type { ValeursFiche } from '@/shared/modules/types';

/** Vrai quand la fiche est un exemple. */
export function estExemple(fiche: ValeursFiche): boolean {
  const v = fiche.est_exemple;
  return v === true || v === 1;
}

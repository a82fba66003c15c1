// Ligne des totaux du tableau téléphone : « Total (<n>) » puis la somme de chaque colonne argent
// dont la somme a un sens (jamais un prix à l'unité).
import type { ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { estColonneCumulable } from '@/shared/modules/montant';
import type { ColonneTelephone } from '@/features/modules/domain/colonnes-telephone';
import { formaterMontant } from '@/features/modules/domain/nombres';

export interface TotauxTelephone {
  // « Total (<n>) », pour la première colonne.
  readonly libelle: string;
  // Montant formaté par clé de colonne argent.
  readonly montants: Readonly<Record<string, string>>;
}

/**
 * Totaux des lignes visibles, ou null sans ligne visible ou sans colonne argent cumulable. Chaque somme
 * ignore les valeurs non numériques (absent = 0), est arrondie à deux décimales puis mise au
 * format monétaire.
 */
export function totauxTelephone(colonnes: readonly ColonneTelephone[], visibles: readonly ValeursFiche[], devise: string): TotauxTelephone | null {
  const argent = colonnes.filter((c) => c.estArgent && estColonneCumulable(c.champ));
  if (visibles.length === 0 || argent.length === 0) return null;
  const montants: Record<string, string> = {};
  for (const colonne of argent) {
    const somme = visibles.reduce((s, f) => s + versNombre(f[colonne.cle]), 0);
    montants[colonne.cle] = formaterMontant(Math.round(somme * 100) / 100, devise);
  }
  return { libelle: `Total (${visibles.length})`, montants };
}

// Cartes d'indicateurs au-dessus de la liste : calculées sur les lignes visibles sans les
// exemples, ou sur les lignes visibles elles-mêmes quand il n'y a que des exemples.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { evaluerIndicateur } from '@/shared/modules/indicateurs';
import { estExemple } from '@/features/modules/domain/exemple';
import { formaterMontant } from '@/features/modules/domain/nombres';

/** Fiches sur lesquelles portent les indicateurs : les visibles hors exemples, ou toutes les visibles à défaut. */
export function fichesIndicateurs<T extends ValeursFiche>(visibles: readonly T[]): readonly T[] {
  const reelles = visibles.filter((f) => !estExemple(f));
  return reelles.length > 0 ? reelles : visibles;
}

export interface CarteIndicateur {
  readonly libelle: string;
  readonly valeur: number;
  // Format monétaire pour un montant, sinon le nombre simple.
  readonly texte: string;
}

/** Cartes du module, dans l'ordre de définition, évaluées sur les lignes visibles. */
export function cartesIndicateurs(module: ConfigModule, visibles: readonly ValeursFiche[], devise: string): CarteIndicateur[] {
  const fiches = fichesIndicateurs(visibles);
  return module.indicateurs.map((indicateur) => {
    const valeur = evaluerIndicateur(module, indicateur, fiches);
    return { libelle: indicateur.libelle, valeur, texte: indicateur.estMontant ? formaterMontant(valeur, devise) : String(valeur) };
  });
}

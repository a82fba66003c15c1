// Sélection de la liste : un ensemble d'`id` qui survit à la recherche, au filtre et au tri.
import type { ValeursFiche } from '@/shared/modules/types';
import { texteStocke } from '@/features/modules/domain/colonne-montant';

const idDe = (f: ValeursFiche) => texteStocke(f.id);

/** Coche ou décoche une ligne : nouvel ensemble. */
export function basculerSelection(selection: ReadonlySet<string>, id: string): Set<string> {
  const suivante = new Set(selection);
  if (suivante.has(id)) suivante.delete(id);
  else suivante.add(id);
  return suivante;
}

/** Case « Tout sélectionner » cochée : autant d'`id` choisis que de lignes visibles, et pas zéro. */
export function toutEstSelectionne(selection: ReadonlySet<string>, nombreVisibles: number): boolean {
  return nombreVisibles !== 0 && selection.size === nombreVisibles;
}

/** Appui sur « Tout sélectionner » : vide la sélection quand la case est cochée, sinon exactement les lignes visibles. */
export function basculerToutSelectionner(selection: ReadonlySet<string>, visibles: readonly ValeursFiche[]): Set<string> {
  if (selection.size === visibles.length) return new Set();
  return new Set(visibles.map(idDe));
}

/** Lignes visibles sélectionnées, dans l'ordre de la liste (« Exporter PDF sélection »). */
export function visiblesSelectionnees<T extends ValeursFiche>(visibles: readonly T[], selection: ReadonlySet<string>): T[] {
  return visibles.filter((f) => selection.has(idDe(f)));
}

/** Sélection après suppression : les `id` supprimés en sortent. */
export function retirerDeSelection(selection: ReadonlySet<string>, supprimes: readonly string[]): Set<string> {
  const suivante = new Set(selection);
  for (const id of supprimes) suivante.delete(id);
  return suivante;
}

// Lignes visibles calculées vite sur de grandes tables, avec les règles du domaine : le tri
// (le plus coûteux) n'est refait que quand les fiches ou le tri changent, et le texte cherché
// de chaque fiche est normalisé une seule fois. Trier puis filtrer donne le même résultat que
// filtrer puis trier, puisque le tri est stable et que le filtre garde l'ordre.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { filtrerParStatut } from '@/features/modules/domain/lignes-visibles';
import { normaliserRecherche, texteRechercheFiche } from '@/features/modules/domain/recherche';
import { trierFiches, type SensTri } from '@/features/modules/domain/tri';

const textesCherches = new WeakMap<object, string>();

function texteCherche(fiche: ValeursFiche): string {
  let t = textesCherches.get(fiche);
  if (t === undefined) {
    t = texteRechercheFiche(fiche);
    textesCherches.set(fiche, t);
  }
  return t;
}

export function trier<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], triColonne: string, triSens: SensTri): T[] {
  return trierFiches(module, fiches, triColonne, triSens);
}

/** Filtre de statut puis recherche, sur des fiches déjà triées. */
export function filtrer<T extends ValeursFiche>(module: ConfigModule, triees: readonly T[], filtreStatut: string, recherche: string): T[] {
  const parStatut = filtrerParStatut(module, triees, filtreStatut);
  const cherche = normaliserRecherche(recherche);
  if (cherche === '') return parStatut;
  return parStatut.filter((f) => texteCherche(f).includes(cherche));
}

// Place que demandent les valeurs d'une fiche dans les colonnes d'un tableau, gardée tant que la
// fiche vit (une écriture en fait une nouvelle) : les largeurs des colonnes d'une liste de
// 50 000 lignes ne sont plus qu'un maximum, au lieu de 300 000 textes formatés et mesurés à
// chaque recherche ou tri.
import type { Fiche } from '@/shared/donnees/fiche';

const caches = new Map<string, WeakMap<object, readonly number[]>>();

/** `calcul` mémorisé par fiche sous `cle` (tableau, module, devise : tout ce dont il dépend). */
export function placesMemorisees(cle: string, calcul: (fiche: Fiche) => readonly number[]): (fiche: Fiche) => readonly number[] {
  let cache = caches.get(cle);
  if (!cache) {
    cache = new WeakMap();
    caches.set(cle, cache);
  }
  const c = cache;
  return (fiche) => {
    let places = c.get(fiche);
    if (places === undefined) {
      places = calcul(fiche);
      c.set(fiche, places);
    }
    return places;
  };
}

/** Plus grande place de chaque colonne sur les lignes (0 sans ligne). */
export function placesMaximales(lignes: readonly Fiche[], nbColonnes: number, places: (fiche: Fiche) => readonly number[]): number[] {
  const max = new Array<number>(nbColonnes).fill(0);
  for (const fiche of lignes) {
    const p = places(fiche);
    for (let i = 0; i < nbColonnes; i++) if ((p[i] as number) > (max[i] as number)) max[i] = p[i] as number;
  }
  return max;
}

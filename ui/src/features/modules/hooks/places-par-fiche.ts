// Place que demandent les valeurs d'une fiche dans les colonnes d'un tableau, gardée tant que la
// fiche vit (une écriture en fait une nouvelle) : les largeurs des colonnes d'une liste de
// 50 000 lignes ne sont plus qu'un maximum, au lieu de 300 000 textes formatés et mesurés à
// chaque recherche ou tri.
import type { Fiche } from '@/shared/donnees/fiche';
import { derivationDe } from '@/features/modules/hooks/lignes-visibles-rapides';

const memorisees = new Map<string, (fiche: Fiche) => readonly number[]>();

/**
 * `calcul` mémorisé par fiche sous `cle` (tableau, module, devise : tout ce dont il dépend) ; la
 * même fonction pour la même clé, si bien que les maxima d'une liste se gardent d'un dessin à
 * l'autre (placesMaximales).
 */
export function placesMemorisees(cle: string, calcul: (fiche: Fiche) => readonly number[]): (fiche: Fiche) => readonly number[] {
  const deja = memorisees.get(cle);
  if (deja) return deja;
  const c = new WeakMap<object, readonly number[]>();
  const memorisee = (fiche: Fiche) => {
    let places = c.get(fiche);
    if (places === undefined) {
      places = calcul(fiche);
      c.set(fiche, places);
    }
    return places;
  };
  memorisees.set(cle, memorisee);
  return memorisee;
}

// Maxima déjà calculés de chaque liste chargée, par fonction de places.
const maximaGardes = new WeakMap<(fiche: Fiche) => readonly number[], WeakMap<readonly Fiche[], readonly number[]>>();

/**
 * Plus grande place de chaque colonne sur les lignes (0 sans ligne). Une liste tirée d'une autre
 * par une écriture (derivationDe) part des maxima de la précédente et n'y ajoute que les fiches
 * écrites : une fiche supprimée ne rétrécit donc sa colonne qu'à la lecture suivante de la table
 * (une colonne un peu large plutôt qu'un parcours de toutes les fiches à chaque écriture).
 */
export function placesMaximales(lignes: readonly Fiche[], nbColonnes: number, places: (fiche: Fiche) => readonly number[]): number[] {
  let gardes = maximaGardes.get(places);
  if (!gardes) {
    gardes = new WeakMap();
    maximaGardes.set(places, gardes);
  }
  const garde = gardes.get(lignes);
  if (garde && garde.length === nbColonnes) return [...garde];
  const d = derivationDe(lignes);
  const precedent = d ? gardes.get(d.precedentes as readonly Fiche[]) : undefined;
  const max = precedent && precedent.length === nbColonnes ? [...precedent] : new Array<number>(nbColonnes).fill(0);
  for (const fiche of precedent ? (d?.entrees as readonly Fiche[]) : lignes) {
    const p = places(fiche);
    for (let i = 0; i < nbColonnes; i++) if ((p[i] as number) > (max[i] as number)) max[i] = p[i] as number;
  }
  gardes.set(lignes, max);
  return [...max];
}

// Tri d'une liste tenu à jour après une écriture ou une suppression, sans retrier la table :
// les fiches retirées quittent l'ordre déjà fait, les fiches écrites y entrent par recherche
// dichotomique. Le résultat est celui de trierFiches sur la nouvelle liste chargée, pourvu que
// les fiches écrites soient en tête de l'ordre de chargement (dernière modification d'abord) :
// à égalité de clé, elles passent donc avant les autres, dans leur ordre de chargement.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { estColonneMontant, texteStocke } from '@/features/modules/domain/colonne-montant';
import { cleTriDate, type SensTri } from '@/features/modules/domain/tri';
import { comparerCollation } from '@/features/modules/domain/tri-collation';

/** Comparaison de deux fiches par la clé de tri seule (règles de trierFiches), dans le sens voulu. */
export function comparateurTri(module: ConfigModule, cle: string, sens: SensTri): (a: ValeursFiche, b: ValeursFiche) => number {
  const signe = sens === 'asc' ? 1 : -1;
  const champ = module.champs.find((c) => c.cle === cle);
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) return (a, b) => signe * (versNombre(a[cle]) - versNombre(b[cle]));
  if (champ?.type === 'date')
    return (a, b) => {
      const x = cleTriDate(texteStocke(a[cle]));
      const y = cleTriDate(texteStocke(b[cle]));
      return x < y ? -signe : x > y ? signe : 0;
    };
  return (a, b) => signe * comparerCollation(texteStocke(a[cle]), texteStocke(b[cle]));
}

/**
 * Ordre trié mis à jour : `triees` (trié par `comparer`, égalités dans l'ordre de chargement)
 * sans les fiches dont l'id est dans `retirees`, avec `entrees` (en tête de l'ordre de
 * chargement, dans cet ordre) chacune à sa place, avant les fiches de même clé.
 */
export function mettreAJourTri<T extends ValeursFiche>(
  triees: readonly T[],
  retirees: ReadonlySet<string>,
  entrees: readonly T[],
  comparer: (a: T, b: T) => number,
): T[] {
  const resultat = retirees.size === 0 ? [...triees] : triees.filter((f) => !retirees.has(texteStocke(f.id)));
  // De la dernière à la première : chacune se place avant les égales déjà là, celles qui la
  // suivent dans l'ordre de chargement comprises.
  for (let k = entrees.length - 1; k >= 0; k--) {
    const fiche = entrees[k] as T;
    let bas = 0;
    let haut = resultat.length;
    while (bas < haut) {
      const milieu = (bas + haut) >> 1;
      if (comparer(resultat[milieu] as T, fiche) < 0) bas = milieu + 1;
      else haut = milieu;
    }
    resultat.splice(bas, 0, fiche);
  }
  return resultat;
}

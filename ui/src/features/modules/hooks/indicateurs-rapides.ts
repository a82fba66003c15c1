// Cartes d'indicateurs calculées vite sur de grandes listes, avec les règles du domaine : la part
// de chaque fiche dans chaque indicateur (montant hors « Annulée », 1 pour son statut, 1 pour le
// compte) est lue une fois par fiche et gardée tant que la fiche vit ; une frappe dans la
// recherche ne fait plus qu'additionner ces parts, dans l'ordre des lignes (mêmes sommes, au bit
// près, que l'évaluation fiche par fiche).
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { champStatut } from '@/shared/modules/champ-statut';
import { nombreNormalise, valeurNumerique } from '@/shared/modules/nombre';
import { STATUT_ANNULE } from '@/shared/modules/indicateurs';
import { estExemple } from '@/features/modules/domain/exemple';
import { formaterMontant } from '@/features/modules/domain/nombres';
import type { CarteIndicateur } from '@/features/modules/domain/indicateurs-liste';
import { valeurGardee, type ValeurGardee } from '@/features/modules/hooks/valeur-gardee';

const partsParModule = new WeakMap<ConfigModule, ValeurGardee<number[]>>();

function statutEgal(fiche: ValeursFiche, cle: string, attendu: string): boolean {
  return Object.hasOwn(fiche, cle) && fiche[cle] === attendu;
}

// Parts d'une fiche, une par indicateur, puis 1 quand elle est un exemple.
// Un tableau ordinaire de nombres : un Float64Array par fiche coûterait cinq fois plus de mémoire.
function partsDe(module: ConfigModule, fiche: ValeursFiche, cleStatut: string): number[] {
  const p = new Array<number>(module.indicateurs.length + 1).fill(0);
  module.indicateurs.forEach((indicateur, k) => {
    const f = indicateur.formule;
    if (f.nom === 'somme') p[k] = statutEgal(fiche, cleStatut, STATUT_ANNULE) ? Number.NaN : valeurNumerique(fiche, f.champ);
    else if (f.nom === 'compte_statut') p[k] = statutEgal(fiche, cleStatut, f.statut) ? 1 : 0;
    else p[k] = 1;
  });
  p[module.indicateurs.length] = estExemple(fiche) ? 1 : 0;
  return p;
}

function partsGardees(module: ConfigModule): ValeurGardee<number[]> {
  let parts = partsParModule.get(module);
  if (!parts) {
    parts = valeurGardee<number[]>(`parts ${module.id}`);
    partsParModule.set(module, parts);
  }
  return parts;
}

/** Lit d'avance (et garde) les parts de ces fiches : les premières cartes n'ont plus qu'à les additionner. */
export function preparerParts(module: ConfigModule, fiches: readonly ValeursFiche[], debut: number, fin: number): void {
  const parts = partsGardees(module);
  const cleStatut = champStatut(module)?.cle ?? 'statut';
  for (let i = debut; i < fin; i++) {
    const fiche = fiches[i] as ValeursFiche;
    if (!parts.lire(fiche)) parts.garder(fiche, partsDe(module, fiche, cleStatut));
  }
}

/** Les cartes de cartesIndicateurs (lignes visibles hors exemples, ou toutes à défaut), par les parts gardées. */
export function cartesIndicateursRapides(module: ConfigModule, visibles: readonly ValeursFiche[], devise: string): CarteIndicateur[] {
  const parts = partsGardees(module);
  const cleStatut = champStatut(module)?.cle ?? 'statut';
  const n = module.indicateurs.length;
  // Deux totaux : sur les fiches réelles, et sur toutes les visibles (quand aucune n'est réelle).
  const reelles = new Float64Array(n);
  const toutes = new Float64Array(n);
  let nbReelles = 0;
  for (const fiche of visibles) {
    let p = parts.lire(fiche);
    if (!p) {
      p = partsDe(module, fiche, cleStatut);
      parts.garder(fiche, p);
    }
    const exemple = p[n] === 1;
    if (!exemple) nbReelles++;
    for (let k = 0; k < n; k++) {
      const v = p[k] as number;
      // NaN : fiche « Annulée », sautée par la somme (ni ajoutée, ni comptée comme 0).
      if (Number.isNaN(v)) continue;
      toutes[k] = (toutes[k] as number) + v;
      if (!exemple) reelles[k] = (reelles[k] as number) + v;
    }
  }
  const totaux = nbReelles > 0 ? reelles : toutes;
  return cartesDepuisValeurs(
    module,
    module.indicateurs.map((indicateur, k) => (indicateur.formule.nom === 'somme' ? nombreNormalise(totaux[k] as number) : (totaux[k] as number))),
    devise,
  );
}

/** Cartes des valeurs des indicateurs, dans l'ordre du module (celles d'un aperçu du cœur). */
export function cartesDepuisValeurs(module: ConfigModule, valeurs: readonly number[], devise: string): CarteIndicateur[] {
  return module.indicateurs.map((indicateur, k) => {
    const valeur = valeurs[k] ?? 0;
    return { libelle: indicateur.libelle, valeur, texte: indicateur.estMontant ? formaterMontant(valeur, devise) : String(valeur) };
  });
}

// Lignes visibles calculées vite sur de grandes tables, avec les règles du domaine : le tri
// (le plus coûteux) n'est refait que quand les fiches ou le tri changent, et le texte cherché
// de chaque fiche est normalisé une seule fois. Trier puis filtrer donne le même résultat que
// filtrer puis trier, puisque le tri est stable et que le filtre garde l'ordre.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { filtrerParStatut } from '@/features/modules/domain/lignes-visibles';
import { normaliserRecherche, texteRechercheFiche } from '@/features/modules/domain/recherche';
import { egalesPourTri, trierFiches, type SensTri } from '@/features/modules/domain/tri';
import { renverserStable } from '@/features/modules/domain/tri-collation';
import { comparateurTri, mettreAJourTri } from '@/features/modules/domain/tri-incremental';
import { ordrePrepare } from '@/features/modules/hooks/tris-prepares';
import { valeurGardee } from '@/features/modules/hooks/valeur-gardee';

const textesCherches = valeurGardee<string>('texte cherché');

/** Texte cherché de la fiche, normalisé une fois et gardé avec elle. */
export function texteCherche(fiche: ValeursFiche): string {
  let t = textesCherches.lire(fiche);
  if (t === undefined) {
    t = texteRechercheFiche(fiche);
    textesCherches.garder(fiche, t);
  }
  return t;
}

// Tris déjà faits de chaque liste chargée : revenir sur un module ne retrie pas ses fiches.
const trisFaits = new WeakMap<readonly object[], Map<string, readonly object[]>>();

// Liste chargée tirée d'une autre par une écriture ou une suppression : ses tris se tirent des
// tris déjà faits de la précédente au lieu de retrier toute la table.
export interface Derivation {
  readonly precedentes: readonly object[];
  readonly retirees: ReadonlySet<string>;
  // En tête de l'ordre de chargement de la nouvelle liste, dans cet ordre.
  readonly entrees: readonly object[];
}
const derivations = new WeakMap<readonly object[], Derivation>();
// Au-delà, un tri complet coûte moins que les insertions une à une.
const ENTREES_MAX = 2000;

/**
 * Note que `suivantes` est `precedentes` sans les fiches d'id `retirees` (les fiches récrites
 * comprises) et avec `entrees` en tête : `trier` s'en sert pour ne pas tout retrier.
 */
export function noterDerivation(
  precedentes: readonly object[],
  suivantes: readonly object[],
  retirees: ReadonlySet<string>,
  entrees: readonly object[],
): void {
  // Un seul maillon : la liste précédente ne retient plus la sienne (sinon chaque écriture
  // garderait en vie toutes les listes d'avant).
  derivations.delete(precedentes);
  if (entrees.length <= ENTREES_MAX) derivations.set(suivantes, { precedentes, retirees, entrees });
}

/** Liste dont `fiches` dérive (noterDerivation), ou undefined. */
export function derivationDe(fiches: readonly object[]): Derivation | undefined {
  return derivations.get(fiches);
}

// Tri de `fiches` tiré de celui de la liste dont elle dérive : déjà fait, ou à défaut préparé
// par le fil de calcul (colonne jamais cliquée avant l'écriture) ; null sans l'un ni l'autre.
function trierParDerivation<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], triColonne: string, triSens: SensTri): readonly T[] | null {
  const d = derivations.get(fiches);
  if (!d) return null;
  let ancien = trisFaits.get(d.precedentes)?.get(`${module.id}|${triColonne}|${triSens}`) as readonly T[] | undefined;
  if (!ancien) {
    const prepare = ordrePrepare(module, d.precedentes, triColonne, triSens);
    if (prepare) ancien = Array.from(prepare, (i) => d.precedentes[i] as T);
  }
  if (!ancien) return null;
  return mettreAJourTri(ancien, d.retirees, d.entrees as readonly T[], comparateurTri(module, triColonne, triSens));
}

export function trier<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], triColonne: string, triSens: SensTri): readonly T[] {
  let parTri = trisFaits.get(fiches);
  if (!parTri) {
    parTri = new Map();
    trisFaits.set(fiches, parTri);
  }
  const cle = `${module.id}|${triColonne}|${triSens}`;
  const fait = parTri.get(cle) as readonly T[] | undefined;
  if (fait) return fait;
  // L'autre sens déjà fait : le retourner par groupes égaux coûte une comparaison par ligne.
  const inverse = parTri.get(`${module.id}|${triColonne}|${triSens === 'asc' ? 'desc' : 'asc'}`) as readonly T[] | undefined;
  const prepare = triColonne === '' ? undefined : ordrePrepare(module, fiches, triColonne, triSens);
  const triees =
    triColonne === ''
      ? trierFiches(module, fiches, triColonne, triSens)
      : prepare
        ? Array.from(prepare, (i) => fiches[i] as T)
        : (trierParDerivation(module, fiches, triColonne, triSens) ??
        (inverse ? renverserStable(inverse, egalesPourTri(module, triColonne)) : trierFiches(module, fiches, triColonne, triSens)));
  parTri.set(cle, triees);
  return triees;
}

/**
 * Prépare, par petites tranches pendant les temps morts de la page, le texte cherché de chaque
 * fiche : la première frappe dans la recherche n'a plus à tout normaliser. Rend l'annulation.
 */
export function preparerRecherche(fiches: readonly ValeursFiche[], tranche = 250): () => void {
  let i = 0;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const suite = () => {
    const fin = Math.min(fiches.length, i + tranche);
    for (; i < fin; i++) texteCherche(fiches[i] as ValeursFiche);
    if (i < fiches.length) minuterie = setTimeout(suite, 0);
  };
  minuterie = setTimeout(suite, 0);
  return () => {
    if (minuterie !== undefined) clearTimeout(minuterie);
  };
}

// Dernier filtrage de chaque liste triée : une frappe qui allonge la recherche ne cherche que
// parmi les lignes déjà trouvées (un texte qui contient « sapel » contient aussi « sape »).
const derniersFiltrages = new WeakMap<readonly object[], { statut: string; cherche: string; resultat: readonly object[] }>();

/** Filtre de statut puis recherche, sur des fiches déjà triées. */
export function filtrer<T extends ValeursFiche>(module: ConfigModule, triees: readonly T[], filtreStatut: string, recherche: string): T[] {
  const cherche = normaliserRecherche(recherche);
  const precedent = derniersFiltrages.get(triees);
  const base =
    precedent && precedent.statut === filtreStatut && precedent.cherche !== '' && cherche.includes(precedent.cherche)
      ? (precedent.resultat as readonly T[])
      : filtrerParStatut(module, triees, filtreStatut);
  const resultat = cherche === '' ? [...base] : base.filter((f) => texteCherche(f).includes(cherche));
  derniersFiltrages.set(triees, { statut: filtreStatut, cherche, resultat });
  return resultat;
}

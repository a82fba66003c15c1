// Ce que partagent les deux tableaux de la liste (large et téléphone) : grille ARIA à colonnes
// fixes, en-têtes triables au clavier, cases de sélection, badge de statut, et lignes réparties
// en groupes consécutifs. Chaque groupe est un bloc que le navigateur peut ne pas mettre en page
// tant qu'il est hors de l'écran (content-visibility), si bien que des milliers de lignes restent
// dans le document sans ralentir chaque changement.
import { useMemo, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import type { ChampModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import type { SensTri } from '@/features/modules/domain/tri';
import { BadgeStatut } from '@/features/modules/components/BadgeStatut';

export const TAILLE_GROUPE = 50;

export function grouperLignes<T>(lignes: readonly T[], taille: number = TAILLE_GROUPE): T[][] {
  const groupes: T[][] = [];
  for (let i = 0; i < lignes.length; i += taille) groupes.push(lignes.slice(i, i + taille));
  return groupes;
}

// Largeur relative d'une colonne de données selon son champ (le tableau a des colonnes fixes :
// la largeur ne dépend pas du contenu, elle ne se recalcule donc pas à chaque ligne ajoutée).
export function poidsColonne(type: string | undefined, premiere: boolean, montant: boolean): number {
  if (montant) return 1.05;
  switch (type) {
    case 'date':
      return 0.95;
    case 'entier':
      return 0.75;
    case 'statut':
      return 1.4;
    case 'select':
      return 1.3;
    case 'textarea':
      return 1.6;
    default:
      return premiere ? 1.1 : 1.35;
  }
}

export function modeleColonnes(debut: string, poids: readonly number[], fin: string): string {
  return [debut, ...poids.map((p) => `minmax(0, ${p}fr)`), fin].join(' ');
}

export interface ProprietesGrilleListe {
  libelle: string;
  idModule: string;
  // Lignes visibles (toutes, pas seulement celles déjà dessinées).
  nombreLignes: number;
  className: string;
  // Modèle de colonnes de la grille (modeleColonnes).
  modele: string;
  entete: ReactNode;
  // Lignes déjà dessinées (rendu par tranches).
  lignes: readonly Fiche[];
  ligne: (fiche: Fiche, id: string) => ReactNode;
  pied?: ReactNode;
}

/** Grille de la liste : en-tête, lignes dessinées par groupes, pied éventuel. */
export function GrilleListe(p: ProprietesGrilleListe) {
  const groupes = useMemo(() => grouperLignes(p.lignes), [p.lignes]);
  return (
    <div
      role="table"
      aria-label={p.libelle}
      aria-rowcount={p.nombreLignes + 1}
      className={p.className}
      data-testid={`liste-${p.idModule}`}
      style={{ '--colonnes-liste': p.modele } as CSSProperties}
    >
      <div role="rowgroup" className="table-liste__tete">
        <div role="row" className="rangee-liste rangee-liste--entete">
          {p.entete}
        </div>
      </div>
      {groupes.map((groupe, g) => (
        <div role="rowgroup" className="groupe-lignes" key={g}>
          {groupe.map((fiche) => p.ligne(fiche, texteStocke(fiche.id)))}
        </div>
      ))}
      {p.pied}
    </div>
  );
}

/** Lignes à dessiner maintenant : les `limite` premières. */
export function lignesRendues(lignes: readonly Fiche[], limite: number): readonly Fiche[] {
  return limite < lignes.length ? lignes.slice(0, limite) : lignes;
}

/** Attributs d'un en-tête triable : état du tri pour ARIA, activation au clavier (Entrée, Espace). */
export function attributsEnteteTri(trie: boolean, sens: SensTri, activer: () => void) {
  return {
    role: 'columnheader',
    'aria-sort': trie ? (sens === 'asc' ? ('ascending' as const) : ('descending' as const)) : undefined,
    tabIndex: 0,
    onKeyDown: (e: KeyboardEvent) => {
      if (e.key !== 'Enter' && e.key !== ' ') return;
      e.preventDefault();
      activer();
    },
  };
}

export function CaseToutSelectionner({ coche, surBasculer }: { coche: boolean; surBasculer: () => void }) {
  return (
    <div role="columnheader" className="col-case">
      <input type="checkbox" aria-label="Tout sélectionner" checked={coche} onChange={surBasculer} />
    </div>
  );
}

export function CaseSelection({ selectionnee, titre, surCocher }: { selectionnee: boolean; titre: string; surCocher: () => void }) {
  return (
    <div role="cell" className="col-case">
      <input type="checkbox" checked={selectionnee} aria-label={`Sélectionner ${titre}`} onChange={surCocher} />
    </div>
  );
}

/** Classes d'une rangée de données, sélectionnée ou non. */
export function classesRangee(selectionnee: boolean): string {
  return selectionnee ? 'rangee-liste rangee-liste--selectionnee' : 'rangee-liste';
}

/** Badge du champ statut (rien quand il est vide) ; null pour un autre champ. */
export function badgeStatut(champ: ChampModule | undefined, valeur: unknown): { badge: ReactNode } | null {
  if (champ?.type !== 'statut') return null;
  const texte = texteStocke(valeur);
  return { badge: texte === '' ? null : <BadgeStatut statut={texte} /> };
}

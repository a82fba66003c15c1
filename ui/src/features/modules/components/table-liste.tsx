// Ce que partagent les deux tableaux de la liste (large et téléphone) : grille ARIA à colonnes
// fixes, en-têtes triables au clavier, cases de sélection, badge de statut, et lignes dessinées
// par fenêtre : seules celles qui approchent de la partie visible de la page sont dans le
// document, la place des autres est réservée. Dessiner une liste coûte donc le même temps quelle
// que soit sa longueur, et chaque ligne s'atteint en défilant.
import type { CSSProperties, KeyboardEvent, ReactNode } from 'react';
import type { ChampModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import type { SensTri } from '@/features/modules/domain/tri';
import { useFenetreLignes } from '@/features/modules/hooks/useFenetreLignes';
import { BadgeStatut } from '@/features/modules/components/BadgeStatut';

// Hauteur supposée d'une ligne jamais dessinée (px), avant la première mesure.
const HAUTEUR_LIGNE_ESTIMEE = 40;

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

/**
 * Modèle de colonnes : chaque colonne de données reçoit sa part de la place (poids) sans
 * descendre sous sa largeur minimale (en rem ou en px, 0 par défaut).
 */
export function modeleColonnes(
  debut: string,
  poids: readonly number[],
  fin: string,
  minimums: readonly number[] = [],
  unite: 'rem' | 'px' = 'rem',
): string {
  return [debut, ...poids.map((p, i) => `minmax(${arrondi(minimums[i] ?? 0, unite)}, ${p}fr)`), fin].join(' ');
}

function arrondi(valeur: number, unite: 'rem' | 'px'): string {
  return valeur === 0 ? '0' : `${Math.ceil(valeur * 100) / 100}${unite}`;
}

// Chaque rangée est sa propre grille : une colonne ne peut pas s'élargir d'après son contenu
// (les rangées ne seraient plus alignées). Sa largeur minimale est donc estimée d'après les
// textes eux-mêmes, par excès : mieux vaut une colonne un peu large qu'un mot qui déborde.
// Largeurs de glyphes en em, prises sur les polices sans empattement les plus larges.
function largeurCaractereEm(c: string): number {
  if (c === ' ' || c === '\u00a0' || c === '\u202f') return 0.34;
  if (c >= '0' && c <= '9') return 0.66;
  if ('MWmw@%'.includes(c)) return 1.02;
  if ('iljtfI.,:;!|\''.includes(c)) return 0.4;
  if (c !== c.toLowerCase()) return 0.8;
  if (c !== c.toUpperCase()) return 0.64;
  return 0.6;
}

// Les mêmes largeurs, tirées d'avance pour les 256 premiers points de code : estimer les 300 000
// valeurs d'une table de 50 000 fiches ne passe plus par une conversion de casse par caractère.
const LARGEURS_LATIN1 = Float64Array.from({ length: 256 }, (_, i) => largeurCaractereEm(String.fromCharCode(i)));
// Séparateurs de mots de largeurMotLePlusLongEm (blancs, espaces insécables).
function estSeparateur(code: number): boolean {
  return code === 0x20 || (code >= 0x09 && code <= 0x0d) || code === 0xa0 || code === 0x202f || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 || code === 0x2029 || code === 0x205f || code === 0x3000 || code === 0xfeff;
}

function largeurCode(texte: string, i: number): { largeur: number; pas: number } {
  const code = texte.charCodeAt(i);
  if (code < 256) return { largeur: LARGEURS_LATIN1[code] as number, pas: 1 };
  const point = texte.codePointAt(i) as number;
  const c = String.fromCodePoint(point);
  return { largeur: largeurCaractereEm(c), pas: c.length };
}

/** Largeur estimée (en em de sa police, texte normal) d'un texte tenu sur une ligne. */
export function largeurTexteEm(texte: string): number {
  let l = 0;
  for (let i = 0; i < texte.length; ) {
    const code = texte.charCodeAt(i);
    if (code < 256) {
      l += LARGEURS_LATIN1[code] as number;
      i++;
    } else {
      const { largeur, pas } = largeurCode(texte, i);
      l += largeur;
      i += pas;
    }
  }
  return l;
}

/** Le mot le plus large d'un texte (en em), celui sous lequel la colonne ne peut descendre sans le couper. */
export function largeurMotLePlusLongEm(texte: string): number {
  let max = 0;
  let mot = 0;
  for (let i = 0; i < texte.length; ) {
    const code = texte.charCodeAt(i);
    if (estSeparateur(code)) {
      if (mot > max) max = mot;
      mot = 0;
      i++;
    } else if (code < 256) {
      mot += LARGEURS_LATIN1[code] as number;
      i++;
    } else {
      const { largeur, pas } = largeurCode(texte, i);
      mot += largeur;
      i += pas;
    }
  }
  return mot > max ? mot : max;
}

// Polices de la liste, en rem (module.css) ; le gras élargit les glyphes d'un dixième environ.
const POLICE_CELLULE = 0.92;
const POLICE_ENTETE = 0.86 * 1.1;
const POLICE_BADGE_STATUT = 0.8 * 1.08;
// Marges intérieures les plus larges (réglage « Confort » : 16 px de chaque côté) et un peu de jeu.
const MARGES_CASE = 2.15;
// Badge « EXEMPLE » devant la première valeur d'un exemple (police, espacement, marges).
const BADGE_EXEMPLE = 0.7 * 1.1 * (largeurTexteEm('EXEMPLE') + 7 * 0.03) + 1.15;
// Au-delà, un mot d'un texte libre se coupe plutôt que d'élargir sans fin sa colonne.
const MOT_LIBRE_MAX = 14;

export interface MesureColonne {
  libelle: string;
  // Valeurs tenues sur une ligne (codes, dates, nombres, montants) ou coupées entre les mots.
  insecable: boolean;
  statut: boolean;
}

/** Place (rem) que demande une valeur dans sa colonne : entière si insécable, son mot le plus long sinon. */
export function largeurValeur(colonne: MesureColonne, texte: string, exemple: boolean): number {
  let l: number;
  if (colonne.statut) l = POLICE_BADGE_STATUT * largeurMotLePlusLongEm(texte) + 1;
  else if (colonne.insecable) l = POLICE_CELLULE * largeurTexteEm(texte);
  else l = Math.min(MOT_LIBRE_MAX, POLICE_CELLULE * largeurMotLePlusLongEm(texte));
  if (exemple) l = colonne.insecable ? l + BADGE_EXEMPLE : Math.max(l, BADGE_EXEMPLE);
  return l;
}

/** Largeur minimale (rem) d'une colonne d'après les places demandées par ses valeurs. */
export function largeurMinDepuisValeurs(colonne: MesureColonne, places: Iterable<number>): number {
  let contenu = POLICE_ENTETE * Math.max(largeurMotLePlusLongEm(colonne.libelle), largeurTexteEm('[Z-A]'));
  for (const l of places) if (l > contenu) contenu = l;
  return contenu + MARGES_CASE;
}

/**
 * Largeur minimale (rem) d'une colonne : le mot le plus long de l'en-tête et de sa marque de tri,
 * la valeur insécable la plus longue (badge « EXEMPLE » compris), ou le mot le plus long d'une
 * valeur sécable.
 */
export function largeurMinColonne(colonne: MesureColonne, valeurs: Iterable<{ texte: string; exemple: boolean }>): number {
  const places: number[] = [];
  for (const { texte, exemple } of valeurs) places.push(largeurValeur(colonne, texte, exemple));
  return largeurMinDepuisValeurs(colonne, places);
}

export interface ProprietesGrilleListe {
  libelle: string;
  idModule: string;
  className: string;
  // Modèle de colonnes de la grille (modeleColonnes).
  modele: string;
  // Largeur sous laquelle le tableau défile de côté plutôt que de serrer ses colonnes (CSS).
  largeurMin?: string;
  entete: ReactNode;
  // Toutes les lignes visibles ; seules celles de la fenêtre sont dessinées.
  lignes: readonly Fiche[];
  // Une ligne dessinée : son élément porte `attributsLigne(rang)`.
  ligne: (fiche: Fiche, id: string, rang: number) => ReactNode;
  pied?: ReactNode;
}

/** Attributs de la rangée de rang `rang` (0 : première ligne de données) : mesure de la fenêtre et ARIA. */
export function attributsLigne(rang: number) {
  return { 'data-rang': rang, 'aria-rowindex': rang + 2 };
}

/** Grille de la liste : en-tête, lignes de la fenêtre, pied éventuel. */
export function GrilleListe(p: ProprietesGrilleListe) {
  const { lignes } = p;
  const fenetre = useFenetreLignes(lignes.length, lignes, HAUTEUR_LIGNE_ESTIMEE, `${p.idModule}|${p.className}`);
  const dessinees: ReactNode[] = [];
  for (let i = fenetre.debut; i < fenetre.fin; i++) {
    const fiche = lignes[i] as Fiche;
    dessinees.push(p.ligne(fiche, texteStocke(fiche.id), i));
  }
  return (
    <div
      role="table"
      aria-label={p.libelle}
      aria-rowcount={lignes.length + 1}
      className={p.className}
      data-testid={`liste-${p.idModule}`}
      style={{ '--colonnes-liste': p.modele, '--largeur-min-liste': p.largeurMin } as CSSProperties}
    >
      <div role="rowgroup" className="table-liste__tete">
        <div role="row" className="rangee-liste rangee-liste--entete" aria-rowindex={1}>
          {p.entete}
        </div>
      </div>
      <div
        role="rowgroup"
        className="corps-liste"
        ref={fenetre.refCorps}
        style={{ paddingTop: fenetre.avant, paddingBottom: fenetre.apres }}
      >
        {dessinees}
      </div>
      {p.pied}
    </div>
  );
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

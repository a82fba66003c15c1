// Réglages d'alignement d'un module (tableau à l'écran et documents) : nettoyage, surcharges
// de colonne et de cellule, densité, alignement effectif d'une cellule. Fonctions pures ; la
// lecture et l'écriture dans les préférences sont dans alignement.ts.
import { estObjetJson } from '@/shared/stockage/stockage';

export type AlignementHorizontal = 'left' | 'center' | 'right';
export type AlignementVertical = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

export interface AlignementCellule {
  readonly h?: AlignementHorizontal;
  readonly v?: AlignementVertical;
  readonly pad?: Densite;
}

export interface ReglagesAlignement {
  readonly densiteGlobale: Densite;
  // Par clé de champ.
  readonly colonnes: Readonly<Record<string, AlignementCellule>>;
  // Par clé de cellule « <id de ligne>::<clé de champ> ».
  readonly cellules: Readonly<Record<string, AlignementCellule>>;
}

export interface AlignementEffectif {
  readonly h: AlignementHorizontal;
  readonly v: AlignementVertical;
  readonly pad: Densite;
}

const HORIZONTAUX: readonly string[] = ['left', 'center', 'right'];
const VERTICAUX: readonly string[] = ['top', 'middle', 'bottom'];
const DENSITES: readonly string[] = ['compact', 'normal', 'confort'];

/** Identifiant de la ligne d'en-tête dans les clés de cellule. */
export const LIGNE_ENTETE = '__header__';

/** Marges CSS (verticale puis horizontale) d'une cellule à l'écran et à l'impression. */
export const MARGES_CELLULE: Readonly<Record<Densite, string>> = {
  compact: '6px 9px',
  normal: '10px 12px',
  confort: '14px 16px',
};

/** Réglages par défaut : densité « normal », aucune surcharge. */
export function reglagesParDefaut(): ReglagesAlignement {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

/** Clé d'une cellule : « <id de ligne>::<clé de champ> » (id « __header__ » pour l'en-tête). */
export function cleCellule(idLigne: string, cleChamp: string): string {
  return `${idLigne}::${cleChamp}`;
}

// Surcharge réduite à ses membres permis ; null quand il n'en reste aucun.
function nettoyerSurcharge(valeur: unknown): AlignementCellule | null {
  if (!estObjetJson(valeur)) return null;
  const propre: { h?: AlignementHorizontal; v?: AlignementVertical; pad?: Densite } = {};
  if (typeof valeur.h === 'string' && HORIZONTAUX.includes(valeur.h)) propre.h = valeur.h as AlignementHorizontal;
  if (typeof valeur.v === 'string' && VERTICAUX.includes(valeur.v)) propre.v = valeur.v as AlignementVertical;
  if (typeof valeur.pad === 'string' && DENSITES.includes(valeur.pad)) propre.pad = valeur.pad as Densite;
  return Object.keys(propre).length > 0 ? propre : null;
}

// Object.fromEntries crée des propriétés propres : une clé « __proto__ » reste une donnée.
function nettoyerTable(valeur: unknown): Record<string, AlignementCellule> {
  if (!estObjetJson(valeur)) return {};
  return Object.fromEntries(
    Object.entries(valeur).flatMap(([cle, v]) => {
      const propre = nettoyerSurcharge(v);
      return propre ? [[cle, propre] as const] : [];
    }),
  );
}

/**
 * Réglages nettoyés : un non-objet donne les réglages par défaut ; une densité inconnue devient
 * « normal » ; dans chaque surcharge seuls les membres aux valeurs permises restent, et les
 * surcharges vides disparaissent.
 */
export function nettoyerReglages(valeur: unknown): ReglagesAlignement {
  if (!estObjetJson(valeur)) return reglagesParDefaut();
  const densite = valeur.densiteGlobale;
  return {
    densiteGlobale: typeof densite === 'string' && DENSITES.includes(densite) ? (densite as Densite) : 'normal',
    colonnes: nettoyerTable(valeur.colonnes),
    cellules: nettoyerTable(valeur.cellules),
  };
}

function fusionner(table: Readonly<Record<string, AlignementCellule>>, cle: string, partiel: AlignementCellule): Record<string, AlignementCellule> {
  const existante = Object.hasOwn(table, cle) ? table[cle] : undefined;
  const ajout = Object.fromEntries(Object.entries(partiel).filter(([, v]) => v !== undefined)) as AlignementCellule;
  return { ...table, [cle]: { ...existante, ...ajout } };
}

/** Nouveaux réglages où la surcharge de la cellule reçoit les membres donnés (les autres restent). */
export function alignerCellule(reglages: ReglagesAlignement, idLigne: string, cleChamp: string, partiel: AlignementCellule): ReglagesAlignement {
  return { ...reglages, cellules: fusionner(reglages.cellules, cleCellule(idLigne, cleChamp), partiel) };
}

/** Nouveaux réglages où la surcharge de la colonne reçoit les membres donnés (les autres restent). */
export function alignerColonne(reglages: ReglagesAlignement, cleChamp: string, partiel: AlignementCellule): ReglagesAlignement {
  return { ...reglages, colonnes: fusionner(reglages.colonnes, cleChamp, partiel) };
}

/** Nouveaux réglages avec la densité de tout le tableau. */
export function changerDensite(reglages: ReglagesAlignement, densite: Densite): ReglagesAlignement {
  return { ...reglages, densiteGlobale: densite };
}

/** Nombre de réglages : surcharges de cellule et de colonne, plus 1 pour une densité autre que « normal ». */
export function nombreReglages(reglages: ReglagesAlignement): number {
  return Object.keys(reglages.cellules).length + Object.keys(reglages.colonnes).length + (reglages.densiteGlobale === 'normal' ? 0 : 1);
}

const FRAGMENTS_CALCUL_NUMERIQUE = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part', 'ecart',
  'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const FRAGMENTS_NUMERIQUES = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais', 'ecolage',
  'acompte', 'versement', 'qte', 'quantite', 'moyenne',
];
const PREFIXES_IDENTIFIANT = ['code', 'ref', 'reference', 'numero', 'num', 'matricule', 'immatriculation', 'prefixe', 'identifiant'];

/**
 * Alignement horizontal par défaut d'un champ (clé, type) : à droite pour un nombre (types
 * numériques, ou clé qui évoque une somme ou une quantité), centré pour une date, un statut
 * ou un identifiant, à gauche sinon.
 */
export function alignementHorizontalDefaut(cleChamp: string, type: string): AlignementHorizontal {
  const t = type.toLowerCase();
  const k = cleChamp.toLowerCase();
  const contient = (fragments: readonly string[]) => fragments.some((f) => k.includes(f));
  if (['montant', 'decimal', 'entier'].includes(t)) return 'right';
  if (t === 'calcule' ? contient(FRAGMENTS_CALCUL_NUMERIQUE) : contient(FRAGMENTS_NUMERIQUES)) return 'right';
  if (t === 'date' || t === 'statut') return 'center';
  const rognee = k.trim();
  if (PREFIXES_IDENTIFIANT.some((p) => rognee.startsWith(p)) || /^id\b/.test(rognee)) return 'center';
  if (contient(['date', 'statut', 'etat'])) return 'center';
  return 'left';
}

/**
 * Alignement effectif d'une cellule (ligne, champ, type) : pour chaque membre, la surcharge de
 * la cellule, sinon celle de la colonne, sinon le défaut (règle horizontale, « middle », densité
 * du tableau). L'en-tête utilise l'id de ligne « __header__ ».
 */
export function alignementEffectif(reglages: ReglagesAlignement, idLigne: string, cleChamp: string, type: string): AlignementEffectif {
  const cle = cleCellule(idLigne, cleChamp);
  const cellule = Object.hasOwn(reglages.cellules, cle) ? reglages.cellules[cle] : undefined;
  const colonne = Object.hasOwn(reglages.colonnes, cleChamp) ? reglages.colonnes[cleChamp] : undefined;
  return {
    h: cellule?.h ?? colonne?.h ?? alignementHorizontalDefaut(cleChamp, type),
    v: cellule?.v ?? colonne?.v ?? 'middle',
    pad: cellule?.pad ?? colonne?.pad ?? reglages.densiteGlobale ?? 'normal',
  };
}

// Présentation d'un champ dans le formulaire et la fiche : libellés complet, court et affiché,
// invite, aide, infobulle, largeur estimée du libellé et aptitude à partager une ligne en
// demi-colonne sur téléphone.
import type { ChampModule } from '@/shared/modules/types';
import { exempleTelephone, PAYS_PAR_DEFAUT } from '@/features/modules/domain/exemple-telephone';
import { libelleCourt, sansMentionDevise } from '@/features/modules/domain/libelle-court';

export interface PresentationChamp {
  // `libelle` (ou `cle` quand il est vide), rogné.
  readonly libelleComplet: string;
  readonly libelleCourt: string;
  // Libellé court suivi de « (<devise>) » pour un montant ; sans « * ».
  readonly libelleAffiche: string;
  // Libellé affiché suivi de « * » pour un champ obligatoire : celui du formulaire.
  readonly libelleSaisie: string;
  readonly estMontant: boolean;
  readonly placeholder: string;
  readonly aide: string;
  // « <libellé complet> — <aide> »
  readonly infobulle: string;
  // Largeur estimée de `libelleSaisie`, arrondie à deux décimales.
  readonly largeurEstimee: number;
  readonly tientDemiColonne: boolean;
}

/** Texte entre la première paire de parenthèses du libellé, rogné ; vide sans parenthèses. */
export function noteUnite(libelleComplet: string): string {
  const m = /\(([^)]*)\)/.exec(libelleComplet);
  return m ? (m[1] ?? '').trim() : '';
}

const FRAGMENTS_CLE_MONTANT = ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'];
const FRAGMENTS_CLE_NON_MONTANT = ['moyenne', 'pct', 'pourcent'];
const DEVISE_NOMMEE = /\b(?:FCFA|XAF|XOF|CDF|F CFA)\b/i;

/**
 * Drapeau montant de la présentation : type « montant », ou « calcule » dont le libellé nomme
 * une devise ou dont la clé évoque un montant, sans moyenne ni pourcentage. (La règle des
 * colonnes de liste est `estColonneMontant`, distincte.)
 */
export function estMontantPresentation(champ: ChampModule): boolean {
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  const cle = champ.cle.toLowerCase();
  const evoque = DEVISE_NOMMEE.test(champ.libelle) || FRAGMENTS_CLE_MONTANT.some((f) => cle.includes(f));
  return evoque && !FRAGMENTS_CLE_NON_MONTANT.some((f) => cle.includes(f));
}

const MAJUSCULES_ACCENTUEES = 'ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ';
const ETROITS = 'il1!.,;:\'’|()[] ';
const MI_ETROITS = 'frtj-/';

// Largeur d'un caractère en centièmes : la somme reste exacte avant l'arrondi final.
function largeurCaractere(c: string): number {
  if ('MW@#%'.includes(c)) return 92;
  if ((c >= 'A' && c <= 'Z') || MAJUSCULES_ACCENTUEES.includes(c)) return 68;
  if (c === 'm' || c === 'w') return 78;
  if (ETROITS.includes(c)) return 32;
  if (MI_ETROITS.includes(c)) return 42;
  return 56;
}

/** Largeur estimée d'un libellé affiché (« * » compris), arrondie à deux décimales. */
export function estimerLargeur(texte: string): number {
  return centiemesLargeur(texte) / 100;
}

function centiemesLargeur(texte: string): number {
  let centiemes = 0;
  for (const c of texte) centiemes += largeurCaractere(c);
  return centiemes;
}

const TYPES_DEMI_COLONNE = new Set(['date', 'montant', 'entier', 'calcule', 'statut']);

function peutEtreDemiColonne(champ: ChampModule): boolean {
  if (TYPES_DEMI_COLONNE.has(champ.type)) return true;
  if (champ.type === 'select') return champ.options.every((o) => o.length <= 20);
  return champ.type === 'texte' && champ.court;
}

/** Vrai pour une clé de téléphone (telephone, tel, whatsapp, toute casse) : clavier téléphonique. */
export function estCleTelephone(cle: string): boolean {
  const c = cle.toLowerCase();
  return c.includes('telephone') || c.includes('tel') || c.includes('whatsapp');
}

const NOTES_SANS_AIDE = new Set(['fcfa', 'xaf', 'xof', 'cdf', 'auto']);

function majusculeInitiale(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

function placeholder(champ: ChampModule, court: string, paysCode: string): string {
  if (champ.type === 'montant') return 'Ex. 25 000';
  if (champ.type === 'entier') return 'Ex. 1';
  if (estCleTelephone(champ.cle)) return `Ex. ${exempleTelephone(paysCode)}`;
  if (champ.type === 'textarea') return 'Précisions ou notes (facultatif)';
  return `Saisir ${court.toLowerCase()}`;
}

function aide(champ: ChampModule, court: string, note: string): string {
  if (note !== '' && !NOTES_SANS_AIDE.has(note.toLowerCase())) return majusculeInitiale(note);
  switch (champ.type) {
    case 'montant':
      return 'Chiffres uniquement (espaces auto)';
    case 'calcule':
      return 'Calcul automatique en temps réel';
    case 'select':
    case 'statut':
      return 'Choisir une option';
    case 'textarea':
      return 'Notes facultatives';
    default:
      return `Renseigner : ${court.toLowerCase()}`;
  }
}

/**
 * Présentation d'un champ avec la devise de la structure (« FCFA » par défaut chez
 * l'appelant) et le code de pays pour l'exemple de téléphone. Le « * » des champs obligatoires
 * n'est que dans `libelleSaisie` et dans la largeur estimée.
 */
export function presenterChamp(champ: ChampModule, devise: string, paysCode: string = PAYS_PAR_DEFAUT): PresentationChamp {
  const libelleComplet = (champ.libelle.trim() === '' ? champ.cle : champ.libelle).trim();
  const court = libelleCourt(libelleComplet);
  const estMontant = estMontantPresentation(champ);
  const base = sansMentionDevise(court).replace(/ {2,}/g, ' ');
  const libelleAffiche = estMontant ? `${base} (${devise})` : base;
  const libelleSaisie = champ.obligatoire ? `${libelleAffiche} *` : libelleAffiche;
  const centiemes = centiemesLargeur(libelleSaisie);
  const texteAide = aide(champ, court, noteUnite(libelleComplet));
  return {
    libelleComplet,
    libelleCourt: court,
    libelleAffiche,
    libelleSaisie,
    estMontant,
    placeholder: placeholder(champ, court, paysCode),
    aide: texteAide,
    infobulle: `${libelleComplet} — ${texteAide}`,
    largeurEstimee: centiemes / 100,
    tientDemiColonne: peutEtreDemiColonne(champ) && centiemes <= 860,
  };
}

/**
 * Présentation du champ date : le champ est vu comme un « date » court ; son libellé porte
 * « * » quand il est obligatoire, l'infobulle est celle du champ.
 */
export function presenterChampDate(champ: ChampModule, devise: string): PresentationChamp {
  return presenterChamp({ ...champ, type: 'date', court: true }, devise);
}

// Dates métier « JJ/MM/AAAA » : vérification complète, vérification pendant la frappe, masque
// de saisie, conversion depuis une date ISO, date du jour. Les horodatages techniques
// (`cree_le`, `modifie_le`) ne passent pas par ici.
import { formaterDateJJMMAAAA } from '@/shared/modules/generateurs';

// Messages des vérifications de date, montrés sous le champ.
export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
export const PLACEHOLDER_DATE = 'JJ/MM/AAAA';

/** « La date <texte> n'existe pas dans le calendrier. », avec le texte rogné. */
export function messageDateInexistante(texte: string): string {
  return `La date ${texte} n'existe pas dans le calendrier.`;
}

export type VerificationDate = { valide: true; iso: string } | { valide: false; message: string };

const FORME_JJMMAAAA = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

/** Nombre de jours du mois (1 à 12) de l'année, bissextiles grégoriennes comprises. */
export function joursDansMois(annee: number, mois: number): number {
  if (mois === 2) return (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(mois) ? 30 : 31;
}

/**
 * Vérification complète d'une date saisie (texte rogné d'abord) : forme JJ/MM/AAAA, mois 1 à 12,
 * année 1900 à 2100, jour existant dans ce mois ; la première étape en échec donne le message.
 * Valide : la forme ISO AAAA-MM-JJ faite des mêmes chiffres.
 */
export function verifierDate(texte: string): VerificationDate {
  const rogne = texte.trim();
  const m = FORME_JJMMAAAA.exec(rogne);
  if (!m) return { valide: false, message: MESSAGE_FORMAT_DATE };
  const [, jj = '', mm = '', aaaa = ''] = m;
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, message: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, message: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMois(annee, mois)) return { valide: false, message: messageDateInexistante(rogne) };
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

/**
 * Vérification à chaque frappe : null quand rien n'est à signaler (date valide ou encore
 * incomplète), sinon le message. Jour puis mois sont jugés dès que leurs chiffres sont tapés ;
 * à 10 caractères, la vérification complète décide.
 */
export function verifierDateEnCours(texte: string, obligatoire: boolean): string | null {
  const rogne = texte.trim();
  if (rogne === '') return obligatoire ? MESSAGE_DATE_OBLIGATOIRE : null;
  const chiffres = rogne.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return MESSAGE_JOUR;
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return MESSAGE_MOIS;
  }
  if (rogne.length !== 10) return null;
  const complete = verifierDate(rogne);
  return complete.valide ? null : complete.message;
}

/**
 * Vérification à la sortie du champ : vide, le seul test d'obligation ; sinon la vérification
 * complète. null quand rien n'est à signaler.
 */
export function verifierDateSortie(texte: string, obligatoire: boolean): string | null {
  if (texte.trim() === '') return obligatoire ? MESSAGE_DATE_OBLIGATOIRE : null;
  const complete = verifierDate(texte);
  return complete.valide ? null : complete.message;
}

/**
 * Masque appliqué à chaque changement du texte tapé. Une date ISO collée (avec ou sans heure)
 * devient JJ/MM/AAAA ; sinon seuls les 8 premiers chiffres restent, les barres étant remises
 * à leur place (effacer une barre ne change donc rien).
 */
export function masquerDate(brut: string): string {
  const iso = DEBUT_ISO.exec(brut.trim());
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const chiffres = brut.replace(/\D/g, '').slice(0, 8);
  if (chiffres.length <= 2) return chiffres;
  if (chiffres.length <= 4) return `${chiffres.slice(0, 2)}/${chiffres.slice(2)}`;
  return `${chiffres.slice(0, 2)}/${chiffres.slice(2, 4)}/${chiffres.slice(4)}`;
}

/** « JJ/MM/AAAA » quand le texte commence par une date ISO AAAA-MM-JJ, sinon le texte inchangé. */
export function isoVersAffichage(texte: string): string {
  const iso = DEBUT_ISO.exec(texte);
  return iso ? `${iso[3]}/${iso[2]}/${iso[1]}` : texte;
}

/** Date locale de l'instant donné (l'horloge de l'appelant) en « JJ/MM/AAAA ». */
export function dateDuJour(maintenant: Date): string {
  return formaterDateJJMMAAAA(maintenant.getFullYear(), maintenant.getMonth() + 1, maintenant.getDate());
}

/**
 * Partie de la date sélectionnée par un double clic (ou deux touchers rapprochés) selon la
 * position du curseur (0 avant le premier caractère) : [début, fin[ du jour, du mois ou de
 * l'année.
 */
export function partieDateAuCurseur(position: number): readonly [number, number] {
  if (position <= 2) return [0, 2];
  if (position <= 5) return [3, 5];
  return [6, 10];
}

/** Délai maximal entre deux touchers pour qu'ils comptent comme un double toucher. */
export const DELAI_DOUBLE_TOUCHER_MS = 320;

/** Vrai quand le toucher à `maintenantMs` suit le précédent d'au plus 320 ms. */
export function estDoubleToucher(precedentMs: number | null, maintenantMs: number): boolean {
  return precedentMs !== null && maintenantMs - precedentMs >= 0 && maintenantMs - precedentMs <= DELAI_DOUBLE_TOUCHER_MS;
}

// Calendrier du champ date : mois montré à l'ouverture, grille du mois (semaines commençant le
// lundi), sauts de dix ans bornés à la liste des années, date écrite par un choix.
import { formaterDateJJMMAAAA } from '@/shared/modules/generateurs';
import { verifierDate } from '@/features/modules/domain/dates';

// Bornes de la liste des années ; une date tapée peut en sortir (1900 à 2100) sans pouvoir s'y choisir.
export const PREMIERE_ANNEE_CALENDRIER = 1920;
export const DERNIERE_ANNEE_CALENDRIER = 2050;

export const MOIS_CALENDRIER = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
] as const;

export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'] as const;

/** Les 131 années de la liste, de 1920 à 2050. */
export const ANNEES_CALENDRIER: readonly number[] = Array.from(
  { length: DERNIERE_ANNEE_CALENDRIER - PREMIERE_ANNEE_CALENDRIER + 1 },
  (_, i) => PREMIERE_ANNEE_CALENDRIER + i,
);

export interface MoisCalendrier {
  readonly annee: number;
  // 1 à 12
  readonly mois: number;
}

export interface JourCalendrier {
  readonly annee: number;
  readonly mois: number;
  readonly jour: number;
}

/** Date d'une valeur de champ quand elle est valide (vérification complète), sinon null. */
export function dateValide(valeur: string): JourCalendrier | null {
  const verif = verifierDate(valeur);
  if (!verif.valide) return null;
  const [annee = 0, mois = 0, jour = 0] = verif.iso.split('-').map(Number);
  return { annee, mois, jour };
}

/** Mois montré à l'ouverture : celui de la date du champ quand elle est valide, sinon celui d'aujourd'hui. */
export function moisAOuverture(valeur: string, aujourdhui: Date): MoisCalendrier {
  const date = dateValide(valeur);
  if (date) return { annee: date.annee, mois: date.mois };
  return { annee: aujourdhui.getFullYear(), mois: aujourdhui.getMonth() + 1 };
}

function borner(annee: number): number {
  return Math.min(DERNIERE_ANNEE_CALENDRIER, Math.max(PREMIERE_ANNEE_CALENDRIER, annee));
}

/** « -10a » : dix ans plus tôt, jamais avant 1920. */
export function reculerDecennie(annee: number): number {
  return borner(annee - 10);
}

/** « +10a » : dix ans plus tard, jamais après 2050. */
export function avancerDecennie(annee: number): number {
  return borner(annee + 10);
}

export interface GrilleMois {
  // Cases vides avant le 1er (0 quand le mois commence un lundi).
  readonly casesVides: number;
  readonly nombreJours: number;
}

/** Grille d'un mois : les jours de semaine avant le 1er, puis un bouton par jour. */
export function grilleMois({ annee, mois }: MoisCalendrier): GrilleMois {
  // Date UTC : le jour de la semaine d'une date civile ne dépend pas du fuseau.
  const dimancheZero = new Date(Date.UTC(annee, mois - 1, 1)).getUTCDay();
  const nombreJours = new Date(Date.UTC(annee, mois, 0)).getUTCDate();
  return { casesVides: (dimancheZero + 6) % 7, nombreJours };
}

/** Jour à mettre en évidence dans le mois montré : celui de la date valide du champ, sinon null. */
export function jourMisEnEvidence(valeur: string, montre: MoisCalendrier): number | null {
  const date = dateValide(valeur);
  return date && date.annee === montre.annee && date.mois === montre.mois ? date.jour : null;
}

/** Texte écrit dans le champ par le choix d'un jour : « JJ/MM/AAAA », zéros en tête. */
export function dateChoisie(montre: MoisCalendrier, jour: number): string {
  return formaterDateJJMMAAAA(montre.annee, montre.mois, jour);
}

/** Valeur initiale du sélecteur système : la date ISO du champ quand elle est valide, sinon vide. */
export function valeurSelecteurSysteme(valeur: string): string {
  const verif = verifierDate(valeur);
  return verif.valide ? verif.iso : '';
}

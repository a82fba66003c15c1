// Règle des colonnes montant et format monétaire, communs à l'écran de module et aux documents
// A4 (demande, aperçu, impression) : une seule règle, sinon la liste et le PDF divergeraient.
import { versNombre } from '@/shared/modules/nombre';
import type { ChampModule } from '@/shared/modules/types';

/** Devise d'une structure qui n'en a pas. */
export const DEVISE_PAR_DEFAUT = 'FCFA';

/** Devise de la structure, « FCFA » quand elle est absente ou vide. */
export function deviseOuDefaut(devise: string | null | undefined): string {
  return devise === null || devise === undefined || devise.trim() === '' ? DEVISE_PAR_DEFAUT : devise;
}

/** Chiffres d'un entier positif groupés par trois depuis la droite, séparés par des espaces ordinaires. */
export function grouperChiffres(chiffres: string): string {
  return chiffres.replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
}

/** Chiffres de la partie entière de |n|, sans notation exponentielle. */
export function chiffresEntiers(n: number): string {
  return BigInt(Math.trunc(Math.abs(n))).toString();
}

/**
 * Format monétaire : valeur lue comme nombre (illisible = 0), arrondie à l'entier le plus
 * proche, moitiés vers le haut (2.5 → 3, -2.5 → -2), chiffres groupés par trois, puis un
 * espace et la devise : « 240 000 FCFA ».
 */
export function formaterMontant(valeur: unknown, devise: string): string {
  const arrondi = Math.round(versNombre(valeur));
  return `${arrondi < 0 ? '-' : ''}${grouperChiffres(chiffresEntiers(arrondi))} ${devise}`;
}

// « marge » : la marge d'un ouvrage est de l'argent, montrée comme telle partout où la liste,
// la fiche et les documents la montrent.
const FRAGMENTS_CALCUL_MONTANT = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'marge'];

/**
 * Vrai pour un champ « montant », ou « calcule » dont la clé contient total, reste, valeur,
 * montant, cout, recette ou marge (en minuscules, tels qu'écrits). Un champ absent n'en est pas un.
 */
export function estColonneMontant(champ: ChampModule | undefined): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  return champ.type === 'calcule' && FRAGMENTS_CALCUL_MONTANT.some((f) => champ.cle.includes(f));
}

// Montants par pièce ou par unité : leur somme ne veut rien dire (un prix unitaire, une marge
// unitaire, un coût de revient, un taux, un seuil).
const FRAGMENTS_MONTANT_UNITAIRE = ['unitaire', 'prix', 'revient', 'taux', 'seuil'];

/**
 * Vrai pour une colonne montant dont la somme a un sens dans une ligne de totaux : un montant
 * qui n'est ni un prix ou une marge à l'unité, ni un coût de revient, ni un taux, ni un seuil.
 */
export function estColonneCumulable(champ: ChampModule | undefined): boolean {
  return estColonneMontant(champ) && !FRAGMENTS_MONTANT_UNITAIRE.some((f) => champ?.cle.includes(f));
}

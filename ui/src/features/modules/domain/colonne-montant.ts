// Règle des colonnes montant (liste large, tri, fiche, résumé WhatsApp, documents) et texte
// d'une cellule de la liste large.
import type { ChampModule } from '@/shared/modules/types';
import { formaterMontant } from '@/features/modules/domain/nombres';

const FRAGMENTS_CALCUL_MONTANT = ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'];

/**
 * Vrai pour un champ « montant », ou « calcule » dont la clé contient total, reste, valeur,
 * montant, cout ou recette (en minuscules, tels qu'écrits). Un champ absent n'en est pas un.
 */
export function estColonneMontant(champ: ChampModule | undefined): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  return champ.type === 'calcule' && FRAGMENTS_CALCUL_MONTANT.some((f) => champ.cle.includes(f));
}

/** Valeur stockée en texte : vide pour une valeur absente, sinon telle quelle (nombres en chiffres). */
export function texteStocke(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  if (typeof valeur === 'object') return JSON.stringify(valeur);
  return String(valeur);
}

/**
 * Texte d'une cellule de la liste : un montant au format monétaire (absent = 0), toute autre
 * valeur telle que stockée (les entiers en chiffres simples). Le badge de statut est l'affaire
 * de l'appelant.
 */
export function texteCellule(champ: ChampModule | undefined, valeur: unknown, devise: string): string {
  return estColonneMontant(champ) ? formaterMontant(valeur, devise) : texteStocke(valeur);
}

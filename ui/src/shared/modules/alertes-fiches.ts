// Deux règles lues sur les fiches par l'accueil et par la liste des modules : la ligne de stock
// à racheter, la commande livrée. Ajoutées à côté du statut choisi par l'utilisateur, jamais à
// sa place.
import { valeurNumerique } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';
import type { ValeursFiche } from '@/shared/modules/types';

/**
 * Stock bas : `stock_actuel` au plus `seuil_alerte`. Un seuil absent ou vide ne déclenche rien
 * (aucune alerte n'a été voulue) ; un stock absent compte 0.
 */
export function estStockBas(fiche: ValeursFiche): boolean {
  const seuil = fiche.seuil_alerte;
  if (seuil === undefined || seuil === null || texteStocke(seuil).trim() === '') return false;
  return valeurNumerique(fiche, 'stock_actuel') <= valeurNumerique(fiche, 'seuil_alerte');
}

/** Texte sans accents, en minuscules. */
export function sansAccents(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

/**
 * Commande livrée : son statut contient le mot « livré » (« Livré & Soldé », « Livrée »), pas
 * « à livrer ».
 */
export function estLivree(fiche: ValeursFiche): boolean {
  return /(^|[^a-z])livree?s?([^a-z]|$)/.test(sansAccents(texteStocke(fiche.statut)));
}

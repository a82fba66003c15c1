// Recherche de la liste : insensible aux accents et à la casse, sur toutes les valeurs
// stockées de la fiche, champs techniques compris.
import type { ValeursFiche } from '@/shared/modules/types';
import { texteStocke } from '@/features/modules/domain/colonne-montant';

/** Texte normalisé : décomposé (NFD), marques U+0300 à U+036F retirées, minuscules, rogné. */
export function normaliserRecherche(texte: string): string {
  return texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

/** Texte cherché d'une fiche : toutes ses valeurs, dans l'ordre de ses propriétés, jointes par une espace. */
export function texteRechercheFiche(fiche: ValeursFiche): string {
  return normaliserRecherche(Object.values(fiche).map(texteStocke).join(' '));
}

/**
 * Fiches dont le texte cherché contient la recherche normalisée ; toutes quand elle est vide.
 * Les nombres ne se trouvent que par leurs chiffres stockés, sans espaces de milliers.
 */
export function filtrerParRecherche<T extends ValeursFiche>(fiches: readonly T[], recherche: string): T[] {
  const cherche = normaliserRecherche(recherche);
  if (cherche === '') return [...fiches];
  return fiches.filter((f) => texteRechercheFiche(f).includes(cherche));
}

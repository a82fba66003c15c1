// Règle des colonnes montant (liste large, tri, fiche, résumé WhatsApp, documents) et texte
// d'une cellule de la liste large.
import type { ChampModule } from '@/shared/modules/types';
import { estColonneMontant, formaterMontant } from '@/shared/modules/montant';
import { texteStocke } from '@/shared/modules/texte-valeur';

// Ces règles vivent dans shared/modules (les documents A4 s'en servent aussi).
export { estColonneMontant } from '@/shared/modules/montant';
export { texteStocke } from '@/shared/modules/texte-valeur';

/**
 * Texte d'une cellule de la liste : un montant au format monétaire (absent = 0), toute autre
 * valeur telle que stockée (les entiers en chiffres simples). Le badge de statut est l'affaire
 * de l'appelant.
 */
export function texteCellule(champ: ChampModule | undefined, valeur: unknown, devise: string): string {
  return estColonneMontant(champ) ? formaterMontant(valeur, devise) : texteStocke(valeur);
}

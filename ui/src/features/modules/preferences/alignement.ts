// Réglages d'alignement de chaque module dans les préférences locales : un seul objet JSON
// sous « korvan-table-align-v1 », un membre par id de module. Ils n'appartiennent à aucun
// compte et ne sont ni sauvegardés ni synchronisés.
import {
  nettoyerReglages,
  reglagesParDefaut,
  type ReglagesAlignement,
} from '@/features/modules/preferences/reglages-alignement';
import { estObjetJson, lireJson, type Stockage } from '@/shared/stockage/stockage';

/** Clé de préférence de tous les réglages d'alignement. */
export const CLE_ALIGNEMENT = 'korvan-table-align-v1';

// Objet de tous les modules ; un texte illisible ou qui n'est pas un objet compte comme rien.
function lireTout(stockage: Stockage): Record<string, unknown> {
  const tout = lireJson(stockage, CLE_ALIGNEMENT);
  return estObjetJson(tout) ? tout : {};
}

/** Réglages stockés du module, nettoyés, ou les réglages par défaut. */
export function lireAlignement(stockage: Stockage, moduleId: string): ReglagesAlignement {
  const tout = lireTout(stockage);
  return Object.hasOwn(tout, moduleId) ? nettoyerReglages(tout[moduleId]) : reglagesParDefaut();
}

/**
 * Nettoie les réglages, relit l'objet de tous les modules, remplace le membre du module et
 * réécrit l'objet entier ; un échec d'écriture laisse la valeur précédente. Rend les réglages
 * nettoyés.
 */
export function enregistrerAlignement(stockage: Stockage, moduleId: string, reglages: unknown): ReglagesAlignement {
  const propres = nettoyerReglages(reglages);
  const tout = { ...lireTout(stockage), [moduleId]: propres };
  stockage.ecrire(CLE_ALIGNEMENT, JSON.stringify(tout));
  return propres;
}

/** « Réinitialiser » : stocke les réglages par défaut du module et les rend. */
export function reinitialiserAlignement(stockage: Stockage, moduleId: string): ReglagesAlignement {
  return enregistrerAlignement(stockage, moduleId, reglagesParDefaut());
}

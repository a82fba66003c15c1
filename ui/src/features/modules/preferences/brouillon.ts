// Brouillon d'une nouvelle fiche, par module et par mode (formation ou opérationnel), dans les
// préférences locales. La clé ne dépend pas de l'utilisateur : sur un appareil, quiconque ouvre
// un nouveau formulaire du module retrouve le brouillon.
import type { ValeursFiche } from '@/shared/modules/types';
import {
  estObjetJson,
  lireJson,
  type Stockage,
} from '@/shared/stockage/stockage';

/** « korvan-draft-<id du module>-form » en formation, « …-op » sinon. */
export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `korvan-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

/** Brouillon stocké ; un brouillon absent, illisible ou qui n'est pas un objet compte comme vide. */
export function lireBrouillon(stockage: Stockage, moduleId: string, formation: boolean): ValeursFiche {
  const valeur = lireJson(stockage, cleBrouillon(moduleId, formation));
  return estObjetJson(valeur) ? valeur : {};
}

/** Écrit toutes les valeurs du formulaire comme brouillon ; un échec est ignoré. */
export function ecrireBrouillon(stockage: Stockage, moduleId: string, formation: boolean, valeurs: ValeursFiche): void {
  stockage.ecrire(cleBrouillon(moduleId, formation), JSON.stringify(valeurs));
}

/** Retire le brouillon (après une création réussie). */
export function effacerBrouillon(stockage: Stockage, moduleId: string, formation: boolean): void {
  stockage.retirer(cleBrouillon(moduleId, formation));
}

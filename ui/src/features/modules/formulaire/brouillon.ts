// Brouillon d'une nouvelle fiche dans les préférences locales : clé par module et par mode
// (« form » en mode formation, « op » sinon), la même pour tous les utilisateurs de l'appareil.
// Un brouillon absent ou illisible compte comme vide.
import type { Stockage } from '@/shared/stockage/stockage';

export function cleBrouillon(moduleId: string, formation: boolean): string {
  return `korvan-draft-${moduleId}-${formation ? 'form' : 'op'}`;
}

export function lireBrouillon(stockage: Stockage, cle: string): Record<string, unknown> {
  const texte = stockage.lire(cle);
  if (texte === null) return {};
  try {
    const valeur: unknown = JSON.parse(texte);
    return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur) ? (valeur as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

export function ecrireBrouillon(stockage: Stockage, cle: string, valeurs: Readonly<Record<string, unknown>>): void {
  let texte: string;
  try {
    texte = JSON.stringify(valeurs);
  } catch {
    return;
  }
  stockage.ecrire(cle, texte);
}

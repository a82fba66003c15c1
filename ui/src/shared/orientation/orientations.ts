// Orientation mémorisée de chaque sorte de document (fiche, liste, fiche vierge), sous
// « korvan-doc-orientation-v1 ». Relue à chaque appel ; une valeur absente ou autre que
// « portrait » / « landscape » donne la recommandation.
import { estObjetJson, lireJson, type Stockage } from '@/shared/stockage/stockage';

export type Orientation = 'portrait' | 'landscape';
export type SorteDocument = 'fiche' | 'liste' | 'vierge';

export type Orientations = Readonly<Record<SorteDocument, Orientation>>;

/** Clé de préférence des orientations. */
export const CLE_ORIENTATIONS = 'korvan-doc-orientation-v1';

/** Recommandations : portrait pour les fiches, paysage pour les listes et les fiches vierges. */
export const ORIENTATIONS_RECOMMANDEES: Orientations = { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' };

/** Libellés des messages : « Portrait (A4 vertical) », « Paysage (A4 horizontal) ». */
export const LIBELLES_ORIENTATION: Readonly<Record<Orientation, string>> = {
  portrait: 'Portrait (A4 vertical)',
  landscape: 'Paysage (A4 horizontal)',
};

/** Noms des boutons et de la recommandation : « Portrait », « Paysage ». */
export const NOMS_ORIENTATION: Readonly<Record<Orientation, string>> = { portrait: 'Portrait', landscape: 'Paysage' };

const estOrientation = (v: unknown): v is Orientation => v === 'portrait' || v === 'landscape';

/** Les trois orientations mémorisées, la recommandation pour chaque membre absent ou invalide. */
export function orientationsMemorisees(stockage: Stockage): Orientations {
  const stocke = lireJson(stockage, CLE_ORIENTATIONS);
  const objet = estObjetJson(stocke) ? stocke : {};
  const lire = (sorte: SorteDocument): Orientation => {
    const v = Object.hasOwn(objet, sorte) ? objet[sorte] : undefined;
    return estOrientation(v) ? v : ORIENTATIONS_RECOMMANDEES[sorte];
  };
  return { fiche: lire('fiche'), liste: lire('liste'), vierge: lire('vierge') };
}

/** Orientation mémorisée d'une sorte de document. */
export function orientationMemorisee(stockage: Stockage, sorte: SorteDocument): Orientation {
  return orientationsMemorisees(stockage)[sorte];
}

/** Mémorise l'orientation d'une sorte ; les deux autres gardent leur valeur lue. Un échec est ignoré. */
export function memoriserOrientation(stockage: Stockage, sorte: SorteDocument, orientation: Orientation): void {
  const suivantes = { ...orientationsMemorisees(stockage), [sorte]: orientation };
  stockage.ecrire(CLE_ORIENTATIONS, JSON.stringify(suivantes));
}

/** Retire la clé : les recommandations s'appliquent de nouveau. */
export function reinitialiserOrientations(stockage: Stockage): void {
  stockage.retirer(CLE_ORIENTATIONS);
}

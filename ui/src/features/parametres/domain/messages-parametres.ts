// Textes de l'écran des paramètres qui dépendent d'une valeur : messages d'orientation, libellés
// des curseurs selon la disposition, comptes des exemples.
import { NOMS_ORIENTATION, type Orientation, type SorteDocument } from '@/shared/orientation/orientations';

export const MESSAGE_IDENTITE_ENREGISTREE = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_NOM_COMPLET_ENREGISTRE = 'Nom complet enregistré : les titres de la formation le portent désormais.';
export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_RETOUR_MANUSCRIT =
  'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const MESSAGE_ORIENTATIONS_RETABLIES =
  'Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).';

const DEBUT_MESSAGE_ORIENTATION: Readonly<Record<SorteDocument, string>> = {
  fiche: 'Orientation des fiches individuelles enregistrée : ',
  liste: 'Orientation des états récapitulatifs enregistrée : ',
  vierge: 'Orientation des fiches vierges enregistrée : ',
};

export function messageOrientation(sorte: SorteDocument, orientation: Orientation): string {
  return `${DEBUT_MESSAGE_ORIENTATION[sorte]}${NOMS_ORIENTATION[orientation]}.`;
}

// L'unité se lit « dp » dans la disposition téléphone.
export function libelleCurseur(debut: 'Hauteur' | 'Écart libellé', valeur: number, telephone: boolean): string {
  return `${debut} (${valeur} ${telephone ? 'dp' : 'px'})`;
}

export function messageExemplesCrees(n: number): string {
  return `${n} exemples créés.`;
}

export function messageExemplesSupprimes(n: number): string {
  return `${n} exemples supprimés (vos fiches réelles sont préservées).`;
}

// Largeurs minimales des colonnes du tableau téléphone, en pixels : un code, une date, un nombre
// ou un montant tient sur une ligne ; un texte libre ou un statut se replie entre ses mots ;
// un en-tête ne se coupe qu'entre ses mots, sa marque de tri comprise.
import type { Fiche } from '@/shared/donnees/fiche';
import type { MesureurTexte, Police } from '@/shared/affichage/mesure-texte';
import type { ColonneTelephone } from '@/features/modules/domain/colonnes-telephone';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { formaterMontant } from '@/features/modules/domain/nombres';
import type { TotauxTelephone } from '@/features/modules/domain/totaux-telephone';

// Polices et marges du tableau téléphone (module.css, à garder ensemble).
export const POLICE_CELLULE_TEL: Police = { tailleRem: 0.8, graisse: 400 };
export const POLICE_ENTETE_TEL: Police = { tailleRem: 0.82, graisse: 700 };
export const POLICE_TOTAUX_TEL: Police = { tailleRem: 0.8, graisse: 700 };
export const POLICE_BADGE_TEL: Police = { tailleRem: 0.7, graisse: 600 };
// Marges intérieures d'une cellule (3 px de chaque côté) et un pixel de jeu pour les arrondis.
const MARGES_CELLULE_PX = 7;
// Marges intérieures et bordure du badge de statut.
const MARGES_BADGE_PX = 12;
// Au-delà, un mot d'un texte libre se coupe plutôt que de prendre la place des autres colonnes.
const MOT_LIBRE_MAX_PX = 84;

const ESPACES = /[\s\u00a0\u202f]+/;

function motLePlusLarge(texte: string, police: Police, mesurer: MesureurTexte): number {
  let max = 0;
  for (const mot of texte.split(ESPACES)) if (mot) max = Math.max(max, mesurer(mot, police));
  return max;
}

/** Valeurs tenues sur une ligne : la première colonne (le code de la fiche), nombres et dates. */
export function colonneInsecable(c: ColonneTelephone, rang: number): boolean {
  return rang === 0 || c.estArgent || c.champ?.type === 'entier' || c.champ?.type === 'date';
}

/** Place (px) que demande une valeur dans la colonne de rang `rang`. */
export function placeTelephone(c: ColonneTelephone, rang: number, valeur: unknown, devise: string, mesurer: MesureurTexte): number {
  if (c.champ?.type === 'statut') return motLePlusLarge(texteStocke(valeur), POLICE_BADGE_TEL, mesurer) + MARGES_BADGE_PX;
  if (c.estArgent) return mesurer(formaterMontant(valeur, devise), POLICE_CELLULE_TEL);
  if (colonneInsecable(c, rang)) return mesurer(texteStocke(valeur), POLICE_CELLULE_TEL);
  return Math.min(MOT_LIBRE_MAX_PX, motLePlusLarge(texteStocke(valeur), POLICE_CELLULE_TEL, mesurer));
}

/** Place (px) que demandent les valeurs d'une fiche dans chaque colonne. */
export function placesTelephone(colonnes: readonly ColonneTelephone[], fiche: Fiche, devise: string, mesurer: MesureurTexte): number[] {
  return colonnes.map((c, rang) => placeTelephone(c, rang, fiche[c.cle], devise, mesurer));
}

/**
 * Largeur minimale (px) de chaque colonne d'après son en-tête, toutes les lignes visibles et la
 * ligne des totaux. Le badge « EX » d'un exemple se place au-dessus du code : il ne compte pas.
 * `places` : les places d'une fiche (placesTelephone), éventuellement mémorisées.
 */
export function largeursTelephone(
  colonnes: readonly ColonneTelephone[],
  lignes: readonly Fiche[],
  devise: string,
  totaux: TotauxTelephone | null,
  mesurer: MesureurTexte,
  places: (fiche: Fiche) => readonly number[] = (f) => placesTelephone(colonnes, f, devise, mesurer),
): number[] {
  const max = new Array<number>(colonnes.length).fill(0);
  for (const fiche of lignes) {
    const p = places(fiche);
    for (let i = 0; i < colonnes.length; i++) if ((p[i] as number) > (max[i] as number)) max[i] = p[i] as number;
  }
  return largeursTelephoneDepuisPlaces(colonnes, max, totaux, mesurer);
}

/**
 * Colonnes que prend chaque case de la ligne des totaux : un montant total s'étend sur les
 * colonnes vides juste à sa gauche (une date, un texte sans total), qui prennent 0. La première
 * colonne garde le libellé « Total (n) ». Ainsi une somme de dix chiffres n'élargit pas sa
 * colonne au point de faire défiler le tableau.
 */
export function etenduesTotaux(colonnes: readonly ColonneTelephone[], totaux: TotauxTelephone | null): number[] {
  const etendues = colonnes.map(() => 1);
  if (!totaux) return etendues;
  let vides = 0;
  colonnes.forEach((c, rang) => {
    const plein = rang === 0 || (c.estArgent && (totaux.montants[c.cle] ?? '') !== '');
    if (!plein) {
      vides++;
      return;
    }
    if (rang > 0 && vides > 0) {
      etendues[rang] = vides + 1;
      for (let k = rang - vides; k < rang; k++) etendues[k] = 0;
    }
    vides = 0;
  });
  return etendues;
}

/** Les mêmes largeurs d'après la plus grande place de chaque colonne, déjà calculée. */
export function largeursTelephoneDepuisPlaces(
  colonnes: readonly ColonneTelephone[],
  placesMax: readonly number[],
  totaux: TotauxTelephone | null,
  mesurer: MesureurTexte,
): number[] {
  const marqueTri = mesurer(' ▼', POLICE_ENTETE_TEL);
  const largeurs = colonnes.map((c, rang) => {
    let contenu = Math.max(motLePlusLarge(c.entete, POLICE_ENTETE_TEL, mesurer) + marqueTri, placesMax[rang] ?? 0);
    // Le libellé des totaux se replie entre ses mots.
    if (totaux && rang === 0) contenu = Math.max(contenu, motLePlusLarge(totaux.libelle, POLICE_TOTAUX_TEL, mesurer));
    return Math.ceil(contenu + MARGES_CELLULE_PX);
  });
  if (!totaux) return largeurs;
  // Un total sur une ligne, dans les colonnes qu'il prend ; ce qui manque élargit la sienne.
  const etendues = etenduesTotaux(colonnes, totaux);
  colonnes.forEach((c, rang) => {
    const total = rang === 0 || !c.estArgent ? '' : (totaux.montants[c.cle] ?? '');
    if (!total) return;
    const besoin = Math.ceil(mesurer(total, POLICE_TOTAUX_TEL) + MARGES_CELLULE_PX);
    let place = 0;
    for (let k = rang - (etendues[rang] ?? 1) + 1; k <= rang; k++) place += largeurs[k] ?? 0;
    if (besoin > place) largeurs[rang] = (largeurs[rang] ?? 0) + besoin - place;
  });
  return largeurs;
}

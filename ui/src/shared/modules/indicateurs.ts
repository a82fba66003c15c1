// Valeur des indicateurs d'un module sur les fiches que la liste montre : somme d'un champ
// (hors statut exactement « Annulée »), compte par statut (égalité exacte), compte. Même règle
// en C++ (core/modules/indicateurs.cpp).
import { champStatut } from '@/shared/modules/champ-statut';
import { nombreNormalise, valeurNumerique } from '@/shared/modules/nombre';
import type { ConfigModule, Indicateur, ValeursFiche } from '@/shared/modules/types';

// Statut qu'un import CSV peut poser et que les sommes ignorent.
export const STATUT_ANNULE = 'Annulée';

function statutEgal(fiche: ValeursFiche, cleStatut: string, attendu: string): boolean {
  return Object.hasOwn(fiche, cleStatut) && fiche[cleStatut] === attendu;
}

export function evaluerIndicateur(
  module: ConfigModule,
  indicateur: Indicateur,
  fiches: readonly ValeursFiche[],
): number {
  const cleStatut = champStatut(module)?.cle ?? 'statut';
  const formule = indicateur.formule;
  switch (formule.nom) {
    case 'somme': {
      let somme = 0;
      for (const fiche of fiches) {
        if (statutEgal(fiche, cleStatut, STATUT_ANNULE)) continue;
        somme += valeurNumerique(fiche, formule.champ);
      }
      return nombreNormalise(somme);
    }
    case 'compte_statut':
      return fiches.filter((fiche) => statutEgal(fiche, cleStatut, formule.statut)).length;
    case 'compte':
      return fiches.length;
  }
}

export function evaluerIndicateurs(module: ConfigModule, fiches: readonly ValeursFiche[]): number[] {
  return module.indicateurs.map((indicateur) => evaluerIndicateur(module, indicateur, fiches));
}

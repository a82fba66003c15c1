// Formulaire en disposition téléphone : deux champs voisins qui tiennent chacun en
// demi-colonne partagent une ligne ; tout autre champ prend la ligne entière.
import type { ChampModule } from '@/shared/modules/types';
import { presenterChamp } from '@/features/modules/domain/presentation-champ';

/** Une ligne du formulaire téléphone : un champ (pleine ligne) ou deux (moitié chacun). */
export type LigneTelephone = readonly [ChampModule] | readonly [ChampModule, ChampModule];

/**
 * Lignes du formulaire téléphone, dans l'ordre des champs : un champ qui tient en demi-colonne
 * attend le suivant ; si celui-ci tient aussi, ils partagent la ligne, sinon chacun prend la
 * sienne. L'aptitude dépend du libellé affiché, donc de la devise.
 */
export function lignesTelephone(champs: readonly ChampModule[], devise: string): LigneTelephone[] {
  const lignes: LigneTelephone[] = [];
  let enAttente: ChampModule | null = null;
  for (const champ of champs) {
    const tient = presenterChamp(champ, devise).tientDemiColonne;
    if (enAttente) {
      if (tient) {
        lignes.push([enAttente, champ]);
        enAttente = null;
        continue;
      }
      lignes.push([enAttente]);
      enAttente = null;
    }
    if (tient) enAttente = champ;
    else lignes.push([champ]);
  }
  if (enAttente) lignes.push([enAttente]);
  return lignes;
}

// Montant que la fiche d'une commande (total) ou d'une opération de caisse (entrée, sinon
// sortie) arrête en toutes lettres ; les autres fiches n'en ont pas.
import type { Fiche } from '@/shared/donnees/fiche';
import { valeurNumerique } from '@/shared/modules/nombre';
import type { ConfigModule } from '@/shared/modules/types';

export function sommeArretee(module: Pick<ConfigModule, 'champs'>, fiche: Fiche): number | null {
  const cles = new Set(module.champs.map((c) => c.cle));
  if (cles.has('montant_total') && cles.has('reste_a_payer')) return valeurNumerique(fiche, 'montant_total');
  if (cles.has('montant_entree') && cles.has('montant_sortie')) {
    const entree = valeurNumerique(fiche, 'montant_entree');
    return entree > 0 ? entree : valeurNumerique(fiche, 'montant_sortie');
  }
  return null;
}

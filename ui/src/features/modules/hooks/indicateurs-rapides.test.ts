import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { cartesIndicateurs } from '@/features/modules/domain/indicateurs-liste';
import { cartesIndicateursRapides } from '@/features/modules/hooks/indicateurs-rapides';

// Exemples, fiches « Annulée », montants décimaux (sommes non exactes en binaire), textes
// numériques, valeurs absentes ou invalides.
function fiches(module: ConfigModule, n: number) {
  let graine = 5;
  const hasard = (m: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % m;
  const statuts = [...(module.champs.find((c) => c.type === 'statut')?.options ?? []), 'Annulée'];
  const montants = module.champs.filter((c) => c.type === 'montant').map((c) => c.cle);
  return Array.from({ length: n }, (_, i) => {
    const f: Record<string, unknown> = { id: `id-${i}`, est_exemple: hasard(4) === 0 ? (hasard(2) ? true : 1) : false };
    if (hasard(6)) f.statut = statuts[hasard(statuts.length)];
    for (const cle of montants) f[cle] = [0.1, 0.2, '1500', ' 2e3 ', '1 500', null, -3.3, 1e-7][hasard(8)];
    return f;
  });
}

describe('cartes d’indicateurs rapides', () => {
  it.each(['module1', 'module2', 'module3', 'module4', 'module5'])('%s : mêmes cartes que la règle du domaine, sur des listes variées', (id) => {
    const module = trouverModule(id) as ConfigModule;
    const toutes = fiches(module, 400);
    const listes = [toutes, toutes.slice(0, 7), toutes.filter((f) => f.est_exemple), [], toutes.filter((_, i) => i % 3 === 0)];
    for (const l of listes) {
      // Deux fois : parts lues puis parts gardées.
      expect(cartesIndicateursRapides(module, l, 'FCFA')).toEqual(cartesIndicateurs(module, l, 'FCFA'));
      expect(cartesIndicateursRapides(module, l, 'FCFA')).toEqual(cartesIndicateurs(module, l, 'FCFA'));
    }
  });
});

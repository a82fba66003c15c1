import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { ordresColonne, valeursColonne } from '@/features/modules/domain/ordres-tri';
import { trierFiches } from '@/features/modules/domain/tri';

const module1 = trouverModule('module1') as ConfigModule;

// Beaucoup d'égalités, des accents et des casses, des nombres en texte, des dates mal formées.
function fiches(n: number) {
  let graine = 11;
  const hasard = (m: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % m;
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    numero_commande: ['COM-2', 'com-10', 'COM-1', 'Çom', ''][hasard(5)],
    date_livraison: ['01/02/2026', '31/12/2025', '1/2/2026', '', '15/06/2025'][hasard(5)],
    nom_client: ['Élodie', 'eloise', 'Marc', 'marc', 'Émile', 'emile', ''][hasard(7)],
    montant_total: ['', 9000, '10000', -5, 0, '1 500', 9000.5][hasard(7)],
    quantite: hasard(3),
  }));
}

describe('ordres de tri préparés', () => {
  const donnees = fiches(600);
  it.each(['numero_commande', 'date_livraison', 'nom_client', 'montant_total', 'quantite', 'cle_inconnue'])(
    'colonne %s : mêmes ordres que trierFiches, dans les deux sens',
    (cle) => {
      const { asc, desc } = ordresColonne(valeursColonne(module1, donnees, cle));
      const rangs = (l: readonly { id: string }[]) => l.map((f) => Number(f.id.slice(3)));
      expect([...asc]).toEqual(rangs(trierFiches(module1, donnees, cle, 'asc')));
      expect([...desc]).toEqual(rangs(trierFiches(module1, donnees, cle, 'desc')));
    },
  );
});

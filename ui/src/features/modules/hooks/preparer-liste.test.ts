import { describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { cartesIndicateurs } from '@/features/modules/domain/indicateurs-liste';
import { colonnesLarges, largeursMinimales } from '@/features/modules/components/TableLarge';
import { cartesIndicateursRapides } from '@/features/modules/hooks/indicateurs-rapides';
import { preparerListe } from '@/features/modules/hooks/preparer-liste';
import { filtrer, trier } from '@/features/modules/hooks/lignes-visibles-rapides';
import { trierFiches } from '@/features/modules/domain/tri';
import { filtrerParRecherche } from '@/features/modules/domain/recherche';

const module5 = trouverModule('module5') as ConfigModule;

function fiches(n: number): Fiche[] {
  let graine = 11;
  const hasard = (m: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % m;
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    modifie_le: `2026-01-${String(1 + hasard(28)).padStart(2, '0')}T00:00:00.000Z`,
    est_exemple: hasard(5) === 0,
    numero_piece: `CA-${i}`,
    date_operation: `${String(1 + hasard(28)).padStart(2, '0')}/0${1 + hasard(9)}/202${hasard(6)}`,
    libelle_operation: ['Élevé sapelli', 'Vente porte', 'Achat iroko', ''][hasard(4)],
    montant_entree: [0.1, 1500, '2e3', null, 'abc'][hasard(5)],
    montant_sortie: hasard(3) ? 0.2 * hasard(9000) : undefined,
    statut: ['Validée', 'Annulée', 'En attente'][hasard(3)],
  }));
}

describe('préparation d’une liste lue d’avance', () => {
  it('les cartes, largeurs, recherche et tri d’ouverture d’une liste préparée sont ceux de la liste brute', async () => {
    const brutes = fiches(3000);
    // Copie préparée : les valeurs gardées vivent sur les fiches mêmes.
    const preparees = brutes.map((f) => ({ ...f }));
    const p = preparerListe(module5, preparees, { devise: 'FCFA', telephone: false }, 700);
    await p.fin;
    const colonnes = colonnesLarges(module5);
    expect(cartesIndicateursRapides(module5, preparees, 'FCFA')).toEqual(cartesIndicateurs(module5, brutes, 'FCFA'));
    expect(largeursMinimales(colonnes, preparees, 'FCFA', module5.id)).toEqual(largeursMinimales(colonnes, brutes, 'FCFA'));
    const ids = (l: readonly { id?: unknown }[]) => l.map((f) => f.id);
    const triees = trier(module5, preparees, 'date_operation', 'desc');
    expect(ids(triees)).toEqual(ids(trierFiches(module5, brutes, 'date_operation', 'desc')));
    expect(ids(filtrer(module5, triees, 'TOUS', 'eleve'))).toEqual(ids(filtrerParRecherche(trierFiches(module5, brutes, 'date_operation', 'desc'), 'eleve')));
  });

  it('se fait par tranches qui rendent la main, et s’arrête à l’annulation', async () => {
    vi.useFakeTimers();
    try {
      const liste = fiches(1000);
      const p = preparerListe(module5, liste, { devise: 'FCFA', telephone: true }, 100);
      let fini = false;
      void p.fin.then(() => (fini = true));
      await vi.advanceTimersByTimeAsync(0);
      // Une tranche par tour de la boucle d'événements : rien n'est fini après la première.
      expect(fini).toBe(false);
      p.annuler();
      await vi.runAllTimersAsync();
      expect(fini).toBe(true);
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { lignesVisibles } from '@/features/modules/domain/lignes-visibles';
import type { SensTri } from '@/features/modules/domain/tri';
import { filtrer, trier } from '@/features/modules/hooks/lignes-visibles-rapides';

const module1 = trouverModule('module1') as ConfigModule;

// Générateur pseudo-aléatoire reproductible : beaucoup d'égalités pour éprouver la stabilité.
function fiches(n: number) {
  let graine = 7;
  const hasard = (m: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % m;
  const statuts = module1.champs.find((c) => c.cle === 'statut')?.options ?? [];
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    numero_commande: `COM-2026-${String(hasard(20)).padStart(4, '0')}`,
    date_livraison: `${String(1 + hasard(28)).padStart(2, '0')}/0${1 + hasard(3)}/202${hasard(3)}`,
    nom_client: ['Élodie', 'eloise', 'Marc', 'marc', ''][hasard(5)],
    montant_total: hasard(4) === 0 ? '' : hasard(5) * 1000,
    statut: statuts[hasard(statuts.length)],
  }));
}

describe('lignes visibles rapides', () => {
  const donnees = fiches(300);
  it.each([
    ['', 'TOUS', '', 'desc'],
    ['elo', 'TOUS', 'nom_client', 'asc'],
    ['', 'Livré & Soldé', 'date_livraison', 'desc'],
    ['marc', 'Vernissage & Finition', 'montant_total', 'asc'],
    ['2026', 'TOUS', 'numero_commande', 'desc'],
    ['  ÉLO ', 'TOUS', 'cle_inconnue', 'asc'],
  ] as const)('recherche %j, filtre %j, tri %j %j : mêmes lignes que la règle du domaine', (recherche, filtreStatut, triColonne, triSens) => {
    const contexte = { recherche, filtreStatut, triColonne, triSens: triSens as SensTri };
    const attendu = lignesVisibles(module1, donnees, contexte).map((f) => f.id);
    const obtenu = filtrer(module1, trier(module1, donnees, triColonne, triSens), filtreStatut, recherche).map((f) => f.id);
    expect(obtenu).toEqual(attendu);
  });

  it('une saisie lettre après lettre, effacée puis reprise, ou sous un autre filtre, donne les lignes de la règle du domaine', () => {
    const triees = trier(module1, donnees, 'nom_client', 'asc');
    for (const [recherche, filtreStatut] of [
      ['e', 'TOUS'], ['el', 'TOUS'], ['elo', 'TOUS'], ['el', 'TOUS'], ['elo', 'Livré & Soldé'], ['eloi', 'Livré & Soldé'],
      ['eloi', 'TOUS'], ['', 'TOUS'], ['m', 'TOUS'], ['ma', 'TOUS'], ['xma', 'TOUS'],
    ] as const) {
      const attendu = lignesVisibles(module1, donnees, { recherche, filtreStatut, triColonne: 'nom_client', triSens: 'asc' }).map((f) => f.id);
      expect(filtrer(module1, triees, filtreStatut, recherche).map((f) => f.id), `${recherche}|${filtreStatut}`).toEqual(attendu);
    }
  });

  it('un sens tiré de l’autre déjà fait donne le tri de la règle du domaine, égalités dans l’ordre reçu', () => {
    const donnees = fiches(400);
    for (const colonne of ['nom_client', 'montant_total', 'date_livraison', 'numero_commande']) {
      for (const premier of ['asc', 'desc'] as const) {
        const copie = [...donnees];
        trier(module1, copie, colonne, premier);
        const second = premier === 'asc' ? 'desc' : 'asc';
        expect(trier(module1, copie, colonne, second).map((f) => f.id), `${colonne} ${second}`).toEqual(
          lignesVisibles(module1, copie, { recherche: '', filtreStatut: 'TOUS', triColonne: colonne, triSens: second }).map((f) => f.id),
        );
      }
    }
  });
});

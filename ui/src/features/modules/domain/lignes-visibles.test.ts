import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { contexteListeInitial, filtrerParStatut, lignesVisibles } from '@/features/modules/domain/lignes-visibles';

const module1 = trouverModule('module1') as ConfigModule;
const module5 = trouverModule('module5') as ConfigModule;

const ids = (fiches: readonly { id: string }[]) => fiches.map((f) => f.id);

const FICHES = [
  { id: 'a', statut: 'Validé', libelle_operation: 'Achat iroko', montant_entree: 300 },
  { id: 'b', statut: 'À pointer', libelle_operation: 'Vente table', montant_entree: 100 },
  { id: 'c', statut: 'Validé', libelle_operation: 'Vente lit', montant_entree: 200 },
  { id: 'd', libelle_operation: 'Sans statut' },
  { id: 'e', statut: 'validé', libelle_operation: 'Vente chaise' },
];

describe('filtrerParStatut', () => {
  it.each([
    ['TOUS', ['a', 'b', 'c', 'd', 'e']],
    ['Validé', ['a', 'c']],
    ['À pointer', ['b']],
    ['', ['d']],
    ['Annulée', []],
  ])('%j → %j', (filtre, attendu) => {
    expect(ids(filtrerParStatut(module5, FICHES, filtre))).toEqual(attendu);
  });

  it('un module sans champ statut ne filtre pas', () => {
    const sansStatut: ConfigModule = { ...module5, champs: module5.champs.filter((c) => c.type !== 'statut') };
    expect(ids(filtrerParStatut(sansStatut, FICHES, 'Validé'))).toHaveLength(5);
  });
});

describe('lignesVisibles', () => {
  it('filtre, puis recherche, puis tri', () => {
    const contexte = { recherche: 'vente', filtreStatut: 'Validé', triColonne: 'montant_entree', triSens: 'asc' as const };
    expect(ids(lignesVisibles(module5, FICHES, contexte))).toEqual(['c']);
    expect(ids(lignesVisibles(module5, FICHES, { ...contexte, filtreStatut: 'TOUS' }))).toEqual(['e', 'b', 'c']);
  });
});

describe('contexteListeInitial', () => {
  it.each([
    [module1, { recherche: '', filtreStatut: 'TOUS', triColonne: 'date_livraison', triSens: 'asc', scrollY: 0 }],
    [module5, { recherche: '', filtreStatut: 'TOUS', triColonne: 'date_operation', triSens: 'desc', scrollY: 0 }],
    [{ ...module1, triDefaut: undefined }, { recherche: '', filtreStatut: 'TOUS', triColonne: '', triSens: 'desc', scrollY: 0 }],
  ])('%#', (module, attendu) => {
    expect(contexteListeInitial(module)).toEqual(attendu);
  });
});

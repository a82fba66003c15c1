import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { cleTriDate, ordonnerParModification, triApresClic, trierFiches } from '@/features/modules/domain/tri';

const module1 = trouverModule('module1') as ConfigModule;
const module2 = trouverModule('module2') as ConfigModule;
const module5 = trouverModule('module5') as ConfigModule;

const ids = (fiches: readonly { id: string }[]) => fiches.map((f) => f.id);

describe('ordonnerParModification', () => {
  it('dernière modification d’abord, stable, absente à la fin', () => {
    const fiches = [
      { id: 'a', modifie_le: '2026-01-01T00:00:00.000Z' },
      { id: 'b' },
      { id: 'c', modifie_le: '2026-03-01T00:00:00.000Z' },
      { id: 'd', modifie_le: '2026-01-01T00:00:00.000Z' },
    ];
    expect(ids(ordonnerParModification(fiches))).toEqual(['c', 'a', 'd', 'b']);
  });
});

describe('trierFiches', () => {
  it('date décroissante du module 5 : 31/12/2025 après 01/01/2026', () => {
    const fiches = [
      { id: 'x', date_operation: '31/12/2025' },
      { id: 'y', date_operation: '01/01/2026' },
      { id: 'z', date_operation: '15/06/2025' },
    ];
    expect(ids(trierFiches(module5, fiches, 'date_operation', 'desc'))).toEqual(['y', 'x', 'z']);
    expect(ids(trierFiches(module5, fiches, 'date_operation', 'asc'))).toEqual(['z', 'x', 'y']);
  });

  it('date mal formée comparée telle quelle', () => {
    const fiches = [
      { id: 'a', date_operation: '1/2/2026' },
      { id: 'b', date_operation: '01/01/2026' },
      { id: 'c' },
    ];
    // « 1/2/2026 » < « 2026-01-01 » en texte ; absent = vide, en tête.
    expect(ids(trierFiches(module5, fiches, 'date_operation', 'asc'))).toEqual(['c', 'a', 'b']);
    expect(cleTriDate('20/11/2026')).toBe('2026-11-20');
    expect(cleTriDate(' 20/11/2026')).toBe(' 20/11/2026');
  });

  it('montant numérique : 9 000 avant 10 000', () => {
    const fiches = [
      { id: 'dix', montant_total: 10000 },
      { id: 'neuf', montant_total: 9000 },
      { id: 'vide', montant_total: '' },
      { id: 'texte', montant_total: '9500' },
    ];
    expect(ids(trierFiches(module1, fiches, 'montant_total', 'asc'))).toEqual(['vide', 'neuf', 'texte', 'dix']);
  });

  it('entier numérique, absent = 0', () => {
    const fiches = [{ id: 'a', quantite: 10 }, { id: 'b' }, { id: 'c', quantite: 2 }, { id: 'd', quantite: -1 }];
    expect(ids(trierFiches(module1, fiches, 'quantite', 'desc'))).toEqual(['a', 'c', 'b', 'd']);
  });

  it('marge unitaire : un montant, triée par valeur', () => {
    const fiches = [{ id: 'dix', marge_unitaire: 10000 }, { id: 'neuf', marge_unitaire: 9000 }];
    expect(ids(trierFiches(module2, fiches, 'marge_unitaire', 'asc'))).toEqual(['neuf', 'dix']);
  });

  it('collation française : l’accent départage avant la casse, é avant f', () => {
    const fiches = [
      { id: 'f', nom_client: 'fable' },
      { id: 'e', nom_client: 'école' },
      { id: 'E', nom_client: 'Ecole' },
      { id: 'z', nom_client: 'zèbre' },
      { id: 'absent' },
    ];
    expect(ids(trierFiches(module1, fiches, 'nom_client', 'asc'))).toEqual(['absent', 'E', 'e', 'f', 'z']);
  });

  it('clé inconnue : collation française ; sans clé : ordre reçu', () => {
    const fiches = [{ id: 'b', autre: 'b' }, { id: 'a', autre: 'a' }];
    expect(ids(trierFiches(module1, fiches, 'autre', 'asc'))).toEqual(['a', 'b']);
    expect(ids(trierFiches(module1, fiches, '', 'asc'))).toEqual(['b', 'a']);
  });

  it('stable dans les deux sens : l’ordre de chargement départage', () => {
    const fiches = [
      { id: '1', quantite: 5 },
      { id: '2', quantite: 7 },
      { id: '3', quantite: 5 },
      { id: '4', quantite: 7 },
    ];
    expect(ids(trierFiches(module1, fiches, 'quantite', 'asc'))).toEqual(['1', '3', '2', '4']);
    expect(ids(trierFiches(module1, fiches, 'quantite', 'desc'))).toEqual(['2', '4', '1', '3']);
  });

  it('ne modifie pas la liste reçue', () => {
    const fiches = Object.freeze([{ id: 'b', quantite: 2 }, { id: 'a', quantite: 1 }]);
    expect(ids(trierFiches(module1, fiches, 'quantite', 'asc'))).toEqual(['a', 'b']);
    expect(ids(fiches)).toEqual(['b', 'a']);
  });
});

describe('triApresClic', () => {
  it.each([
    [{ triColonne: 'date_operation', triSens: 'desc' as const }, 'date_operation', { triColonne: 'date_operation', triSens: 'asc' }],
    [{ triColonne: 'date_operation', triSens: 'asc' as const }, 'date_operation', { triColonne: 'date_operation', triSens: 'desc' }],
    [{ triColonne: 'date_operation', triSens: 'desc' as const }, 'numero_piece', { triColonne: 'numero_piece', triSens: 'asc' }],
    [{ triColonne: '', triSens: 'desc' as const }, 'x', { triColonne: 'x', triSens: 'asc' }],
  ])('%j, clic sur %s', (courant, cle, attendu) => {
    expect(triApresClic(courant, cle)).toEqual(attendu);
  });
});

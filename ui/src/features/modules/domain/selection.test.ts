import { describe, expect, it } from 'vitest';
import {
  basculerSelection,
  basculerToutSelectionner,
  retirerDeSelection,
  toutEstSelectionne,
  visiblesSelectionnees,
} from '@/features/modules/domain/selection';

const fiches = (...ids: string[]) => ids.map((id) => ({ id }));

describe('sélection', () => {
  it('cocher puis décocher', () => {
    const une = basculerSelection(new Set(), 'a');
    expect([...une]).toEqual(['a']);
    expect([...basculerSelection(une, 'a')]).toEqual([]);
  });

  it('trois choisies, deux visibles : Supprimer (3), export des deux visibles', () => {
    const selection = new Set(['a', 'b', 'c']);
    const visibles = fiches('b', 'x', 'c');
    expect(selection.size).toBe(3);
    expect(visiblesSelectionnees(visibles, selection).map((f) => f.id)).toEqual(['b', 'c']);
  });

  it('trois choisies, trois autres visibles : case cochée, l’appui vide la sélection', () => {
    const selection = new Set(['a', 'b', 'c']);
    const visibles = fiches('x', 'y', 'z');
    expect(toutEstSelectionne(selection, visibles.length)).toBe(true);
    expect(basculerToutSelectionner(selection, visibles).size).toBe(0);
  });

  it.each([
    [[], [], false, []],
    [['a'], ['a', 'b'], false, ['a', 'b']],
    [['a', 'b'], ['a', 'b'], true, []],
    [['z'], ['a', 'b'], false, ['a', 'b']],
  ])('sélection %j, visibles %j', (choisis, visibles, cochee, apres) => {
    const selection = new Set(choisis);
    expect(toutEstSelectionne(selection, visibles.length)).toBe(cochee);
    expect([...basculerToutSelectionner(selection, fiches(...visibles))]).toEqual(apres);
  });

  it('les id supprimés quittent la sélection', () => {
    expect([...retirerDeSelection(new Set(['a', 'b', 'c']), ['a', 'c', 'q'])]).toEqual(['b']);
  });
});

import { describe, expect, it } from 'vitest';
import { cleBrouillon, ecrireBrouillon, effacerBrouillon, lireBrouillon } from '@/features/modules/preferences/brouillon';
import { stockageMemoire } from '@/shared/stockage/stockage';

const enPanne = stockageMemoire({}, true);

describe('brouillon du formulaire', () => {
  it('clés par module et par mode', () => {
    expect(cleBrouillon('module1', false)).toBe('korvan-draft-module1-op');
    expect(cleBrouillon('module1', true)).toBe('korvan-draft-module1-form');
  });

  it('écrit, relit, efface ; formation et opérationnel séparés', () => {
    const s = stockageMemoire();
    ecrireBrouillon(s, 'module1', false, { nom_client: 'Ngoma', quantite: 2 });
    expect(s.contenu.get('korvan-draft-module1-op')).toBe('{"nom_client":"Ngoma","quantite":2}');
    expect(lireBrouillon(s, 'module1', false)).toEqual({ nom_client: 'Ngoma', quantite: 2 });
    expect(lireBrouillon(s, 'module1', true)).toEqual({});
    expect(lireBrouillon(s, 'module2', false)).toEqual({});
    effacerBrouillon(s, 'module1', false);
    expect(s.contenu.size).toBe(0);
  });

  it.each([['pas du json'], ['[1,2]'], ['null'], ['"texte"'], ['42']])('brouillon illisible %j : vide', (texte) => {
    expect(lireBrouillon(stockageMemoire({ 'korvan-draft-module1-op': texte }), 'module1', false)).toEqual({});
  });

  it('stockage indisponible : rien ne casse', () => {
    expect(lireBrouillon(enPanne, 'module1', false)).toEqual({});
    expect(() => ecrireBrouillon(enPanne, 'module1', false, { a: 1 })).not.toThrow();
    expect(() => effacerBrouillon(enPanne, 'module1', false)).not.toThrow();
  });
});

import { describe, expect, it } from 'vitest';
import { estFicheFormation } from '@/shared/donnees/fiche';

describe('fiche de formation', () => {
  // Seul le booléen du cœur compte : une valeur altérée ne change pas le monde de la fiche.
  it.each([
    [true, true],
    [false, false],
    [1, false],
    ['true', false],
    [undefined, false],
    [null, false],
  ])('est_formation %j → %j', (valeur, attendu) => {
    expect(estFicheFormation({ id: 'a', est_formation: valeur })).toBe(attendu);
  });
});

import { describe, expect, it } from 'vitest';
import { lireResultatRestauration } from '@/shared/donnees/sauvegarde';

describe('réponses de la sauvegarde', () => {
  it('restauration', () => {
    expect(lireResultatRestauration({ tables: 1, fiches: 3, structure: null, message: 'm' })).toEqual({ tables: 1, fiches: 3, structure: null, message: 'm' });
    expect(lireResultatRestauration({ tables: 5, fiches: 0, structure: { nomOrganisme: 'A' }, message: 'm' })?.structure).toEqual({ nomOrganisme: 'A' });
    for (const v of [
      null,
      { tables: -1, fiches: 0, structure: null, message: 'm' },
      { tables: 1.5, fiches: 0, structure: null, message: 'm' },
      { tables: 1, fiches: 0, structure: [], message: 'm' },
      { tables: 1, fiches: 0, structure: 'x', message: 'm' },
      { tables: 1, fiches: 0, structure: null },
    ]) expect(lireResultatRestauration(v)).toBeNull();
  });
});

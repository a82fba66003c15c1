import { describe, expect, it } from 'vitest';
import { PAYS, libelleOptionPays, trouverPays } from '@/shared/comptes/pays';

describe('table des pays', () => {
  it('13 pays dans l’ordre, du Cameroun à la RDC', () => {
    expect(PAYS.map((p) => p.code)).toEqual(['CM', 'CF', 'CG', 'GA', 'TD', 'BJ', 'BF', 'CI', 'ML', 'NE', 'SN', 'TG', 'CD']);
  });

  it.each([
    ['CG', 'République du Congo (+242 — FCFA)'],
    ['SN', 'Sénégal (+221 — FCFA)'],
    ['CD', 'République démocratique du Congo (+243 — CDF)'],
    ['XX', 'République du Congo (+242 — FCFA)'],
    ['', 'République du Congo (+242 — FCFA)'],
    [null, 'République du Congo (+242 — FCFA)'],
  ] as const)('%s → %s', (code, libelle) => {
    expect(libelleOptionPays(trouverPays(code))).toBe(libelle);
  });
});

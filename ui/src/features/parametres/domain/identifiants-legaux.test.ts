import { describe, expect, it } from 'vitest';
import { MESSAGE_NIU_INVALIDE, MESSAGE_RCCM_INVALIDE, verifierNiu, verifierRccm } from '@/features/parametres/domain/identifiants-legaux';
import { lignesIdentifiantsLegaux } from '@/shared/documents/identifiants-legaux';

describe('NIU et RCCM', () => {
  it.each(['', '   ', 'M2005110000123A', 'P 1234 5678 9', '12345'])('NIU accepté : %j', (v) => expect(verifierNiu(v)).toBeNull());
  it.each(['1234', 'M200511000012345678901', 'M2005-1100', "M2005'; DROP", 'NIU:1234567', 'É12345'])('NIU refusé : %j', (v) =>
    expect(verifierNiu(v)).toBe(MESSAGE_NIU_INVALIDE),
  );
  it.each(['', 'CG-BZV-01-2020-B12-00123', 'RCCM CG/BZV/07 B 1234', 'CG.PNR.2019.A.456'])('RCCM accepté : %j', (v) =>
    expect(verifierRccm(v)).toBeNull(),
  );
  it.each(['CG-1', 'CG-BZV-AB', 'CG<BZV>2020', 'x'.repeat(38) + '123', 'CG\nBZV 2020'])('RCCM refusé : %j', (v) =>
    expect(verifierRccm(v)).toBe(MESSAGE_RCCM_INVALIDE),
  );

  it("lignes d'en-tête : seulement les identifiants remplis", () => {
    expect(lignesIdentifiantsLegaux({ niu: ' M2005110000123A ', rccm: 'CG-BZV-01-2020-B12-00123' })).toEqual([
      'NIU : M2005110000123A',
      'RCCM : CG-BZV-01-2020-B12-00123',
    ]);
    expect(lignesIdentifiantsLegaux({ rccm: 'CG-BZV-01' })).toEqual(['RCCM : CG-BZV-01']);
    expect(lignesIdentifiantsLegaux({ niu: 42 as unknown as string })).toEqual([]);
  });
});

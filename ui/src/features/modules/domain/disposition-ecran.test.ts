import { describe, expect, it } from 'vitest';
import { estDispositionTelephone } from '@/features/modules/domain/disposition-ecran';

describe('estDispositionTelephone', () => {
  it.each([
    [639, 900, false, true],
    [640, 900, false, false],
    [640, 400, false, false],
    [920, 500, true, true],
    [921, 500, true, false],
    [800, 501, true, false],
    [1280, 800, true, false],
  ])('%i × %i, pointeur grossier %s → %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(estDispositionTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });
});

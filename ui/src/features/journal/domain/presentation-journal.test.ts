import { describe, expect, it } from 'vitest';
import { empreinteAbregee, horodatageAffiche, messageVerification } from '@/features/journal/domain/presentation-journal';

describe('présentation du journal', () => {
  it.each([
    ['2026-03-04T05:06:07.890Z', '2026-03-04 05:06:07'],
    ['2026-03-04T05:06:07Z', '2026-03-04 05:06:07'],
    ['', ''],
  ])('horodatage %j → %j', (brut, affiche) => {
    expect(horodatageAffiche(brut)).toBe(affiche);
  });

  it('empreinte : 12 premiers caractères', () => {
    expect(empreinteAbregee('0123456789abcdef'.repeat(4))).toBe('0123456789ab');
  });

  it.each([
    [{ intact: true, total: 0 }, 'Chaîne SHA-256 intacte (0 entrées).'],
    [{ intact: true, total: 17 }, 'Chaîne SHA-256 intacte (17 entrées).'],
    [{ intact: false, total: 17, anomalieIndex: 0 }, "Anomalie détectée à l'index 0."],
    [{ intact: false, total: 17, anomalieIndex: 12 }, "Anomalie détectée à l'index 12."],
  ] as const)('%j → %s', (v, message) => {
    expect(messageVerification(v)).toBe(message);
  });
});

import { describe, expect, it } from 'vitest';
import {
  LIMITE_INACTIVITE_APPAREIL_MS,
  LIMITE_INACTIVITE_POSTE_MS,
  fenetreMasquee,
  fenetreVisible,
  horlogesAuDemarrage,
  noterActivite,
  verifierInactivite,
} from '@/features/session/domain/controleur-verrou';

const MIN = 60_000;
const T0 = 1_700_000_000_000;

describe('inactivité', () => {
  it.each([
    ['14 min 59 s sur le poste', LIMITE_INACTIVITE_POSTE_MS, 15 * MIN - 1000, null],
    ['15 min pile sur le poste', LIMITE_INACTIVITE_POSTE_MS, 15 * MIN, 'inactivite'],
    ['20 min sur le poste', LIMITE_INACTIVITE_POSTE_MS, 20 * MIN, 'inactivite'],
    ['4 min 59 s sur un appareil', LIMITE_INACTIVITE_APPAREIL_MS, 5 * MIN - 1000, null],
    ['5 min sur un appareil', LIMITE_INACTIVITE_APPAREIL_MS, 5 * MIN, 'inactivite'],
  ] as const)('%s → %s', (_cas, limite, ecoule, attendu) => {
    expect(verifierInactivite(horlogesAuDemarrage(T0), T0 + ecoule, limite)).toBe(attendu);
  });

  it('une activité repousse l’échéance', () => {
    let h = horlogesAuDemarrage(T0);
    h = noterActivite(h, T0 + 10 * MIN);
    expect(verifierInactivite(h, T0 + 24 * MIN, LIMITE_INACTIVITE_POSTE_MS)).toBeNull();
    expect(verifierInactivite(h, T0 + 25 * MIN, LIMITE_INACTIVITE_POSTE_MS)).toBe('inactivite');
  });

  it('le redémarrage du contrôleur (déverrouillage) remet l’horloge à zéro', () => {
    const h = horlogesAuDemarrage(T0 + 30 * MIN);
    expect(verifierInactivite(h, T0 + 31 * MIN, LIMITE_INACTIVITE_POSTE_MS)).toBeNull();
    expect(h.cacheDepuis).toBeNull();
  });
});

describe('arrière-plan', () => {
  it.each([
    ['caché 14 min', 14 * MIN, null],
    ['caché 15 min', 15 * MIN, 'arriere_plan'],
    ['caché 2 h', 120 * MIN, 'arriere_plan'],
  ] as const)('%s → %s', (_cas, duree, attendu) => {
    const h = fenetreMasquee(horlogesAuDemarrage(T0), T0 + MIN);
    const { horloges, cause } = fenetreVisible(h, T0 + MIN + duree, LIMITE_INACTIVITE_POSTE_MS);
    expect(cause).toBe(attendu);
    if (attendu === null) expect(horloges.cacheDepuis).toBeNull();
  });

  it('visible sans avoir été caché : rien', () => {
    expect(fenetreVisible(horlogesAuDemarrage(T0), T0 + 60 * MIN, LIMITE_INACTIVITE_POSTE_MS).cause).toBeNull();
  });

  it('être caché n’est pas une activité', () => {
    const h = fenetreMasquee(horlogesAuDemarrage(T0), T0 + 5 * MIN);
    expect(h.derniereActivite).toBe(T0);
  });
});

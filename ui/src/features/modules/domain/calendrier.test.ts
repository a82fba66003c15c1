import { describe, expect, it } from 'vitest';
import {
  ANNEES_CALENDRIER,
  avancerDecennie,
  dateChoisie,
  grilleMois,
  jourMisEnEvidence,
  moisAOuverture,
  MOIS_CALENDRIER,
  reculerDecennie,
  valeurSelecteurSysteme,
} from '@/features/modules/domain/calendrier';

describe('calendrier', () => {
  it('listes des mois et des années', () => {
    expect(MOIS_CALENDRIER).toHaveLength(12);
    expect(MOIS_CALENDRIER[7]).toBe('Août');
    expect(ANNEES_CALENDRIER).toHaveLength(131);
    expect(ANNEES_CALENDRIER[0]).toBe(1920);
    expect(ANNEES_CALENDRIER.at(-1)).toBe(2050);
  });

  it.each([
    [2045, 2050], [2040, 2050], [2030, 2040], [2050, 2050],
  ])('+10a depuis %i → %i', (annee, attendu) => {
    expect(avancerDecennie(annee)).toBe(attendu);
  });

  it.each([
    [1925, 1920], [1930, 1920], [1940, 1930], [1920, 1920],
  ])('-10a depuis %i → %i', (annee, attendu) => {
    expect(reculerDecennie(annee)).toBe(attendu);
  });

  it.each([
    // Le 1er novembre 2026 est un dimanche, le 1er juin 2026 un lundi.
    [{ annee: 2026, mois: 11 }, { casesVides: 6, nombreJours: 30 }],
    [{ annee: 2026, mois: 6 }, { casesVides: 0, nombreJours: 30 }],
    [{ annee: 2024, mois: 2 }, { casesVides: 3, nombreJours: 29 }],
    [{ annee: 2026, mois: 2 }, { casesVides: 6, nombreJours: 28 }],
    [{ annee: 1920, mois: 1 }, { casesVides: 3, nombreJours: 31 }],
  ])('grille de %j', (mois, attendu) => {
    expect(grilleMois(mois)).toEqual(attendu);
  });

  it('mois montré à l’ouverture', () => {
    const aujourdhui = new Date(2026, 4, 17);
    expect(moisAOuverture('05/12/2026', aujourdhui)).toEqual({ annee: 2026, mois: 12 });
    expect(moisAOuverture('31/02/2026', aujourdhui)).toEqual({ annee: 2026, mois: 5 });
    expect(moisAOuverture('', aujourdhui)).toEqual({ annee: 2026, mois: 5 });
  });

  it('jour mis en évidence seulement dans le mois de la date', () => {
    expect(jourMisEnEvidence('05/12/2026', { annee: 2026, mois: 12 })).toBe(5);
    expect(jourMisEnEvidence('05/12/2026', { annee: 2025, mois: 12 })).toBeNull();
    expect(jourMisEnEvidence('05/13/2026', { annee: 2026, mois: 12 })).toBeNull();
  });

  it('choix d’un jour et sélecteur système', () => {
    expect(dateChoisie({ annee: 2026, mois: 3 }, 7)).toBe('07/03/2026');
    expect(valeurSelecteurSysteme('07/03/2026')).toBe('2026-03-07');
    expect(valeurSelecteurSysteme('7/3/2026')).toBe('');
  });
});

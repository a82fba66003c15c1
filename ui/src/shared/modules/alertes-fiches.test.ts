import { describe, expect, it } from 'vitest';
import { estLivree, estStockBas } from '@/shared/modules/alertes-fiches';
import { dateDeJour, jourDeDate, jourLocal, moisDeJour } from '@/shared/modules/jours';

describe('stock bas', () => {
  it.each([
    [{ stock_actuel: 3, seuil_alerte: 4 }, true],
    [{ stock_actuel: 4, seuil_alerte: 4 }, true],
    [{ stock_actuel: 5, seuil_alerte: 4 }, false],
    [{ stock_actuel: '2', seuil_alerte: '8' }, true],
    [{ seuil_alerte: 0 }, true],
    [{ stock_actuel: 0 }, false],
    [{ stock_actuel: 0, seuil_alerte: '' }, false],
    [{ stock_actuel: 18, seuil_alerte: 8 }, false],
  ])('%j → %s', (fiche, attendu) => {
    expect(estStockBas(fiche)).toBe(attendu);
  });
});

describe('commande livrée', () => {
  it.each([
    ['Livré & Soldé', true],
    ['Livrée', true],
    ['livre', true],
    ['À livrer', false],
    ['En assemblage / Rabotage', false],
    ['Délivrance', false],
    ['', false],
  ])('%s → %s', (statut, attendu) => {
    expect(estLivree({ statut })).toBe(attendu);
  });
});

describe('jours', () => {
  it('lit les dates existantes seulement', () => {
    expect(jourDeDate('01/01/1970')).toBe(0);
    expect(jourDeDate('29/02/2024')).not.toBeNull();
    for (const faux of ['31/02/2026', '00/01/2026', '1/1/2026', '01/13/2026', '01/01/2200', '', 42, null]) {
      expect(jourDeDate(faux)).toBeNull();
    }
  });

  it('aller-retour, jour local, mois', () => {
    const j = jourDeDate('05/12/2026') as number;
    expect(dateDeJour(j)).toBe('05/12/2026');
    expect(jourLocal(new Date(2026, 11, 5, 23, 59))).toBe(j);
    expect(moisDeJour(j)).toBe(2026 * 12 + 11);
  });
});

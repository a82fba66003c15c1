import { describe, expect, it } from 'vitest';
import { appliquerChangementsRecus } from '@/features/collaborateur/domain/changements-recus';

describe('appliquerChangementsRecus', () => {
  const recues = {
    commandes: [
      { id: 'a', v: 1 },
      { id: 'b', v: 1 },
    ],
    stocks: [{ id: 's', v: 1 }],
  };

  it('remplace à sa place, ajoute à la fin, retire, et laisse les autres tables', () => {
    const r = appliquerChangementsRecus(
      recues,
      { commandes: [{ id: 'c', v: 1 }, { id: 'a', v: 2 }], livraisons: [{ id: 'l' }] },
      { commandes: ['b', 'inconnue'], stocks: 'pas une liste' },
    );
    expect(r.commandes).toEqual([
      { id: 'a', v: 2 },
      { id: 'c', v: 1 },
    ]);
    expect(r.livraisons).toEqual([{ id: 'l' }]);
    expect(r.stocks).toBe(recues.stocks);
    expect(recues.commandes).toHaveLength(2);
  });

  it('une fiche sans identifiant ou une réponse mal formée ne change rien', () => {
    expect(appliquerChangementsRecus(recues, { commandes: [{ v: 9 }] }, null)).toEqual(recues);
    expect(appliquerChangementsRecus('rien', 42, [])).toEqual({});
  });
});

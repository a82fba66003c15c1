import { describe, expect, it } from 'vitest';
import { CLE_ALIGNEMENT, enregistrerAlignement, lireAlignement, reinitialiserAlignement } from '@/features/modules/preferences/alignement';
import { alignerColonne, changerDensite, reglagesParDefaut } from '@/features/modules/preferences/reglages-alignement';
import { envelopper, stockageMemoire } from '@/shared/stockage/stockage';

const stocke = (s: ReturnType<typeof stockageMemoire>) => JSON.parse(s.contenu.get(CLE_ALIGNEMENT) ?? 'null') as unknown;

describe('préférences d’alignement', () => {
  it('sans valeur stockée : réglages par défaut', () => {
    expect(lireAlignement(stockageMemoire(), 'module1')).toEqual(reglagesParDefaut());
  });

  it.each([['pas du json'], ['[]'], ['null'], ['"module1"']])('valeur illisible %j : par défaut, et l’enregistrement repart de rien', (texte) => {
    const s = stockageMemoire({ [CLE_ALIGNEMENT]: texte });
    expect(lireAlignement(s, 'module1')).toEqual(reglagesParDefaut());
    enregistrerAlignement(s, 'module1', changerDensite(reglagesParDefaut(), 'compact'));
    expect(stocke(s)).toEqual({ module1: { densiteGlobale: 'compact', colonnes: {}, cellules: {} } });
  });

  it('lecture nettoyée', () => {
    const s = stockageMemoire({
      [CLE_ALIGNEMENT]: JSON.stringify({ module1: { densiteGlobale: 'large', colonnes: { prix: { h: 'justify', v: 'top' }, x: { h: 'justify' } } } }),
    });
    expect(lireAlignement(s, 'module1')).toEqual({ densiteGlobale: 'normal', colonnes: { prix: { v: 'top' } }, cellules: {} });
  });

  it('un module ne change jamais les réglages d’un autre', () => {
    const autre = { densiteGlobale: 'confort', colonnes: { a: { h: 'right' } }, cellules: {}, inconnu: 1 };
    const s = stockageMemoire({ [CLE_ALIGNEMENT]: JSON.stringify({ module2: autre }) });
    const propres = enregistrerAlignement(s, 'module1', alignerColonne(reglagesParDefaut(), 'prix', { h: 'left', v: 'x' as never }));
    expect(propres).toEqual({ densiteGlobale: 'normal', colonnes: { prix: { h: 'left' } }, cellules: {} });
    expect(stocke(s)).toEqual({ module2: autre, module1: propres });
    expect(lireAlignement(s, 'module1')).toEqual(propres);
    reinitialiserAlignement(s, 'module1');
    expect(stocke(s)).toEqual({ module2: autre, module1: reglagesParDefaut() });
    expect(lireAlignement(s, 'module2')).toEqual({ densiteGlobale: 'confort', colonnes: { a: { h: 'right' } }, cellules: {} });
  });

  it('écriture refusée : la valeur précédente reste, les réglages nettoyés sont rendus', () => {
    const avant = JSON.stringify({ module1: { densiteGlobale: 'compact' } });
    const s = stockageMemoire({ [CLE_ALIGNEMENT]: avant });
    const refus = envelopper(() => ({
      getItem: (c) => s.lire(c),
      setItem: () => {
        throw new Error('quota');
      },
      removeItem: (c) => s.retirer(c),
    }));
    expect(enregistrerAlignement(refus, 'module1', { densiteGlobale: 'confort' }).densiteGlobale).toBe('confort');
    expect(s.contenu.get(CLE_ALIGNEMENT)).toBe(avant);
    expect(lireAlignement(refus, 'module1').densiteGlobale).toBe('compact');
  });
});

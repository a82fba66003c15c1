import { describe, expect, it } from 'vitest';
import {
  BROUILLON_INITIAL,
  CLE_BROUILLON_ASSISTANT as CLE,
  controlerCreationProprietaire,
  ecrireBrouillon,
  effacerBrouillon,
  lireBrouillon,
} from '@/features/session/domain/brouillon-assistant';
import { stockageMemoire } from '@/shared/stockage/stockage';

describe('brouillon de l’assistant', () => {
  it.each([
    ['rien', {}, {}],
    ['JSON illisible', { [CLE]: '{' }, {}],
    ['pas un objet', { [CLE]: '"texte"' }, {}],
    ['étape 2 et nom', { [CLE]: JSON.stringify({ etape: 2, nomOrganisme: 'Atelier Bantu' }) }, { etape: 2, nomOrganisme: 'Atelier Bantu' }],
    ['types faux ignorés', { [CLE]: JSON.stringify({ etape: '2', identifiant: 7, paysCode: 'SN' }) }, { paysCode: 'SN' }],
    ['étape hors limites', { [CLE]: JSON.stringify({ etape: 9 }) }, {}],
    ['le PIN stocké n’est pas repris', { [CLE]: JSON.stringify({ pin: '123456' }) }, {}],
  ] as const)('%s', (_cas, initial, attendu) => {
    const lu = lireBrouillon(stockageMemoire({ ...initial }));
    expect(lu).toEqual({ ...BROUILLON_INITIAL, ...attendu });
    expect(lu).not.toHaveProperty('pin');
  });

  it('écrit les sept membres, jamais de PIN, puis s’efface', () => {
    const stockage = stockageMemoire();
    ecrireBrouillon(stockage, { ...BROUILLON_INITIAL, etape: 2, pin: '123456' } as typeof BROUILLON_INITIAL);
    expect(JSON.parse(stockage.contenu.get(CLE)!)).toEqual({ ...BROUILLON_INITIAL, etape: 2 });
    expect(stockage.contenu.get(CLE)).not.toContain('123456');
    effacerBrouillon(stockage);
    expect(stockage.contenu.has(CLE)).toBe(false);
  });

  it('stockage en panne : valeurs initiales, pas d’exception', () => {
    const stockage = stockageMemoire({}, true);
    expect(lireBrouillon(stockage)).toEqual(BROUILLON_INITIAL);
    expect(() => ecrireBrouillon(stockage, BROUILLON_INITIAL)).not.toThrow();
  });
});

describe('controlerCreationProprietaire', () => {
  it.each([
    ['', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['   ', '', "L'identifiant Propriétaire est obligatoire."],
    ['patron', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['patron', 'abcdef', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['patron', '000000', null],
  ])('%j / %j → %s', (identifiant, pin, erreur) => {
    expect(controlerCreationProprietaire(identifiant, pin)).toBe(erreur);
  });
});

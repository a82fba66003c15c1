import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import { largeursColonnesApercu, styleCorps, styleEntete, styleTotaux } from '@/shared/documents/apercu/cellules-apercu';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import { structureDocument } from '@/shared/documents/structure-document';

const BASE: DemandeDocumentA4 = {
  titre: 'T', dateDocument: '01/01/2026', structure: structureDocument({ ...STRUCTURE_DEFAUT, niveaux: [] }),
  entetes: ['A', 'B', 'C'], lignes: [['1', '2', '3'], ['4', '5', '6']], signable: true, orientation: 'portrait',
};

describe('style des cellules', () => {
  it.each<[string, DemandeDocumentA4, ReturnType<typeof styleCorps>]>([
    ['rien de donné : gauche, milieu, normal', BASE, { textAlign: 'left', verticalAlign: 'middle', padding: '10px 12px' }],
    ['alignement de colonne et densité du tableau', { ...BASE, alignements: ['left', 'right', 'center'], densiteTableau: 'compact' },
      { textAlign: 'right', verticalAlign: 'middle', padding: '6px 9px' }],
    ['alignement effectif de la cellule prioritaire', {
      ...BASE, alignements: ['left', 'right', 'center'], densiteTableau: 'compact',
      alignementsCellules: [[], [{ h: 'left', v: 'left' as never, pad: 'normal' }, { h: 'center', v: 'bottom', pad: 'confort' }]],
    }, { textAlign: 'center', verticalAlign: 'bottom', padding: '14px 16px' }],
    ['valeurs inconnues écartées', { ...BASE, alignements: ['x' as never, 'justify' as never], densiteTableau: 'large' as never },
      { textAlign: 'left', verticalAlign: 'middle', padding: '10px 12px' }],
  ])('%s (rangée 2, colonne 2)', (_, d, attendu) => {
    expect(styleCorps(d, 1, 1)).toEqual(attendu);
  });

  it('en-têtes : leur alignement effectif, sinon la colonne', () => {
    const d: DemandeDocumentA4 = { ...BASE, alignements: ['right', 'right', 'right'], alignementsEntetes: [{ h: 'center', v: 'top', pad: 'compact' }] };
    expect(styleEntete(d, 0)).toEqual({ textAlign: 'center', verticalAlign: 'top', padding: '6px 9px' });
    expect(styleEntete(d, 1)).toEqual({ textAlign: 'right', verticalAlign: 'middle', padding: '10px 12px' });
  });

  it('totaux : la colonne, sinon gauche pour la première et droite ensuite', () => {
    expect([0, 1, 2].map((i) => styleTotaux(BASE, i).textAlign)).toEqual(['left', 'right', 'right']);
    const d: DemandeDocumentA4 = { ...BASE, alignements: ['center', 'left', 'right'], alignementsCellules: [[{ h: 'center', v: 'top', pad: 'confort' }]] };
    expect([0, 1, 2].map((i) => styleTotaux(d, i).textAlign)).toEqual(['center', 'left', 'right']);
  });
});

describe('largeurs des colonnes', () => {
  it.each<[string, string[] | undefined, string[]]>([
    ['données, une par en-tête', ['20%', '30%', '50%'], ['20%', '30%', '50%']],
    ['absentes : parts égales', undefined, [`${100 / 3}%`, `${100 / 3}%`, `${100 / 3}%`]],
    ['trop peu : parts égales', ['50%', '50%'], [`${100 / 3}%`, `${100 / 3}%`, `${100 / 3}%`]],
    ['non pourcentage : parts égales', ['1px;color:red', '30%', '50%'], [`${100 / 3}%`, `${100 / 3}%`, `${100 / 3}%`]],
  ])('%s', (_, largeurs, attendu) => {
    expect(largeursColonnesApercu({ ...BASE, largeursColonnes: largeurs })).toEqual(attendu);
  });
});

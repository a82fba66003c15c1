import { describe, expect, it } from 'vitest';
import {
  afficherNombreSaisie,
  deviseOuDefaut,
  formaterMontant,
  grouperChiffres,
  lireNombreSaisi,
} from '@/features/modules/domain/nombres';

describe('lireNombreSaisi', () => {
  it.each([
    ['1 500', 1500],
    ['1 500 000', 1500000],
    ['1\u00A0500\u202F000', 1500000],
    ['12,5', 125],
    ['12.5', 125],
    ['0012', 12],
    ['7', 7],
    ['0', 0],
    ['abc12', 12],
    // Un nombre négatif n'arrive que collé en entier.
    ['-1500', -1500],
    ['-0', 0],
    ['', ''],
    ['-', ''],
    ['12-', ''],
    ['1-2', ''],
    ['--5', ''],
    ['abc', ''],
    ['9'.repeat(400), ''],
  ])('%j → %j', (texte, attendu) => {
    expect(lireNombreSaisi(texte)).toBe(attendu);
  });
});

describe('afficherNombreSaisie', () => {
  it.each([
    [undefined, false, ''],
    [null, false, ''],
    ['', false, ''],
    ['', true, ''],
    [1500, false, '1 500'],
    [1500, true, '1500'],
    [1500000, false, '1 500 000'],
    [1500000, true, '1500000'],
    [1234567.9, false, '1 234 567'],
    [-1234567.9, false, '-1 234 567'],
    [0, false, '0'],
    [999, false, '999'],
    ['2500', false, '2 500'],
    ['2 500', false, '2 500'],
    ['12,9', false, '12'],
    // Texte stocké tel quel par un import : affiché sans changement.
    ['douze', false, 'douze'],
    ['0x10', false, '0x10'],
    [1e21, false, '1 000 000 000 000 000 000 000'],
  ])('%j (focus %s) → %j', (valeur, focalise, attendu) => {
    expect(afficherNombreSaisie(valeur, focalise)).toBe(attendu);
  });
});

describe('formaterMontant', () => {
  it.each([
    [240000, '240 000 FCFA'],
    ['240000', '240 000 FCFA'],
    [0, '0 FCFA'],
    [undefined, '0 FCFA'],
    ['', '0 FCFA'],
    ['abc', '0 FCFA'],
    [2.5, '3 FCFA'],
    [-2.5, '-2 FCFA'],
    [-0.4, '0 FCFA'],
    [1500.5, '1 501 FCFA'],
    [-1500.5, '-1 500 FCFA'],
    [-1500.6, '-1 501 FCFA'],
    [999, '999 FCFA'],
    [1000, '1 000 FCFA'],
    [123456789, '123 456 789 FCFA'],
  ])('%j → %j', (valeur, attendu) => {
    expect(formaterMontant(valeur, 'FCFA')).toBe(attendu);
  });

  it('devise de la structure', () => {
    expect(formaterMontant(1500, 'CDF')).toBe('1 500 CDF');
    expect(deviseOuDefaut(undefined)).toBe('FCFA');
    expect(deviseOuDefaut(' ')).toBe('FCFA');
    expect(deviseOuDefaut('CDF')).toBe('CDF');
  });

  it('groupement par trois', () => {
    expect(grouperChiffres('1')).toBe('1');
    expect(grouperChiffres('1000')).toBe('1 000');
    expect(grouperChiffres('100000')).toBe('100 000');
  });
});

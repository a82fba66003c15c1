import { describe, expect, it } from 'vitest';
import { ecrireTheme, lireTheme, themeInverse } from '@/shared/affichage/theme';
import { stockageMemoire } from '@/shared/stockage/stockage';

describe('lireTheme', () => {
  it.each([
    ['rien de stocké', {}, null, 'clair'],
    ['global sombre', { 'korvan-theme': 'sombre' }, null, 'sombre'],
    ['global illisible', { 'korvan-theme': 'noir' }, null, 'clair'],
    ['global sombre, compte sans clé', { 'korvan-theme': 'sombre' }, 'c1', 'sombre'],
    ['compte clair l’emporte sur le global', { 'korvan-theme': 'sombre', 'korvan-theme-c1': 'clair' }, 'c1', 'clair'],
    ['compte sombre', { 'korvan-theme-c1': 'sombre' }, 'c1', 'sombre'],
    ['valeur du compte illisible : le global', { 'korvan-theme': 'sombre', 'korvan-theme-c1': 'bleu' }, 'c1', 'sombre'],
    ['clé d’un autre compte ignorée', { 'korvan-theme-c2': 'sombre' }, 'c1', 'clair'],
  ] as const)('%s → %s', (_cas, initial, compte, attendu) => {
    expect(lireTheme(stockageMemoire({ ...initial }), compte)).toBe(attendu);
  });

  it('stockage en panne : clair, et l’écriture ne lève pas', () => {
    const stockage = stockageMemoire({}, true);
    expect(lireTheme(stockage, 'c1')).toBe('clair');
    expect(() => ecrireTheme(stockage, 'sombre', 'c1')).not.toThrow();
  });
});

describe('ecrireTheme', () => {
  it('écrit la clé globale et, avec un compte, la clé du compte', () => {
    const stockage = stockageMemoire();
    ecrireTheme(stockage, 'sombre');
    expect(Object.fromEntries(stockage.contenu)).toEqual({ 'korvan-theme': 'sombre' });
    ecrireTheme(stockage, 'clair', 'c9');
    expect(Object.fromEntries(stockage.contenu)).toEqual({ 'korvan-theme': 'clair', 'korvan-theme-c9': 'clair' });
  });

  it('chaque compte retrouve son thème', () => {
    const stockage = stockageMemoire();
    ecrireTheme(stockage, 'sombre', 'a');
    ecrireTheme(stockage, 'clair', 'b');
    expect(lireTheme(stockage, 'a')).toBe('sombre');
    expect(lireTheme(stockage, 'b')).toBe('clair');
    expect(themeInverse('clair')).toBe('sombre');
    expect(themeInverse('sombre')).toBe('clair');
  });
});

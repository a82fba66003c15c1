import { describe, expect, it } from 'vitest';
import { nomDossierProduit } from '@/shared/fichiers/nom-dossier-produit';

describe('nomDossierProduit', () => {
  it.each([
    ['KORVAN Tavelor', 'KORVAN Tavelor'],
    ['Ébénisterie Crème', 'Ebenisterie Creme'],
    ['  Atelier_Nord-2  ', 'Atelier_Nord-2'],
    ['Menuiserie d’été : 2/3.', 'Menuiserie dete  23'],
    ['Ｋｏｒｖａｎ', 'KORVAN'],
    ['..//..', 'KORVAN'],
    ['', 'KORVAN'],
    ['   ', 'KORVAN'],
    ['ÀÉÎÕÜ', 'AEIOU'],
  ])('%j → %j', (entree, attendu) => {
    expect(nomDossierProduit(entree)).toBe(attendu);
  });
});

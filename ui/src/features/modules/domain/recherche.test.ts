import { describe, expect, it } from 'vitest';
import { filtrerParRecherche, normaliserRecherche, texteRechercheFiche } from '@/features/modules/domain/recherche';

const FICHES = [
  { id: '7f3a9c10-aaaa', nom_complet: 'Élevé Ngoma', quantite: 1500, est_exemple: false, est_formation: false, version_enregistrement: 2 },
  { id: 'b2c4e6f8-bbbb', nom_complet: 'Bakala', quantite: 12, est_exemple: true, est_formation: false, modifie_le: '2026-11-20T08:00:00.000Z' },
  { id: 'c0ffee00-cccc', nom_complet: 'Dépôt « Les Trois Rivières »', observations: null, est_exemple: false },
];

describe('normaliserRecherche', () => {
  it.each([
    ['  Élevé ', 'eleve'],
    ['ÇA CRÉE', 'ca cree'],
    ['Œuvre', 'œuvre'],
    ['e\u0301te\u0301', 'ete'],
    ['', ''],
  ])('%j → %j', (texte, attendu) => {
    expect(normaliserRecherche(texte)).toBe(attendu);
  });

  it('texte cherché : toutes les valeurs jointes par une espace, absent = vide', () => {
    expect(texteRechercheFiche({ a: 'Été', b: 12, c: null, d: true })).toBe('ete 12  true');
  });
});

describe('filtrerParRecherche', () => {
  const ids = (recherche: string) => filtrerParRecherche(FICHES, recherche).map((f) => f.id);

  it.each([
    ['', ['7f3a9c10-aaaa', 'b2c4e6f8-bbbb', 'c0ffee00-cccc']],
    ['   ', ['7f3a9c10-aaaa', 'b2c4e6f8-bbbb', 'c0ffee00-cccc']],
    ['eleve', ['7f3a9c10-aaaa']],
    ['ÉLEVÉ', ['7f3a9c10-aaaa']],
    ['depot « les', ['c0ffee00-cccc']],
    // Les drapeaux stockés font partie du texte : « fal » trouve toutes les fiches.
    ['fal', ['7f3a9c10-aaaa', 'b2c4e6f8-bbbb', 'c0ffee00-cccc']],
    ['ffee00', ['c0ffee00-cccc']],
    ['2026-11-20', ['b2c4e6f8-bbbb']],
    // Nombres : chiffres stockés seulement.
    ['1500', ['7f3a9c10-aaaa']],
    ['1 500', []],
    ['null', []],
    ['introuvable', []],
  ])('%j → %j', (recherche, attendu) => {
    expect(ids(recherche)).toEqual(attendu);
  });
});

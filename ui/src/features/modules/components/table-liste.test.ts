import { describe, expect, it } from 'vitest';
import { largeurMinColonne, largeurMotLePlusLongEm, largeurTexteEm, modeleColonnes } from '@/features/modules/components/table-liste';

const mesure = (libelle: string, insecable = false, statut = false) => ({ libelle, insecable, statut });
const valeurs = (...textes: string[]) => textes.map((texte) => ({ texte, exemple: false }));

describe('largeur minimale d’une colonne', () => {
  // Chaque cas : une colonne qui doit être strictement plus large que l'autre.
  it.each([
    ['un long mot d’en-tête', mesure('Quincaillerie'), valeurs(), mesure('Prix'), valeurs()],
    ['une valeur insécable entière, pas son plus long mot', mesure('Code', true), valeurs('310 000 FCFA'), mesure('Code'), valeurs('310 000 FCFA')],
    ['le plus long code parmi toutes les lignes', mesure('Code', true), valeurs('A-1', 'CMD-2026-BRAZZAVILLE-000123'), mesure('Code', true), valeurs('A-1', 'CMD-ZTR-003')],
    ['le plus long mot d’un texte libre', mesure('Client'), valeurs('Établissements Mabiala'), mesure('Client'), valeurs('Famille Moukoko')],
  ])('%s', (_, a, va, b, vb) => {
    expect(largeurMinColonne(a, va)).toBeGreaterThan(largeurMinColonne(b, vb));
  });

  it('compte le badge « EXEMPLE » devant un code', () => {
    const code = mesure('Code', true);
    expect(largeurMinColonne(code, [{ texte: 'CMD-ZTR-003', exemple: true }])).toBeGreaterThan(largeurMinColonne(code, valeurs('CMD-ZTR-003')));
  });

  it('borne un mot démesuré d’un texte libre : il se coupera plutôt que d’élargir la colonne sans fin', () => {
    const libre = mesure('Observations');
    expect(largeurMinColonne(libre, valeurs('x'.repeat(400)))).toBe(largeurMinColonne(libre, valeurs('x'.repeat(200))));
    const code = mesure('Code', true);
    expect(largeurMinColonne(code, valeurs('X'.repeat(400)))).toBeGreaterThan(largeurMinColonne(code, valeurs('X'.repeat(200))));
  });
});

describe('modèle de colonnes', () => {
  it('donne à chaque colonne de données sa part sans descendre sous son minimum', () => {
    expect(modeleColonnes('44px', [1, 0.95], '96px', [7.123, 0])).toBe('44px minmax(7.13rem, 1fr) minmax(0, 0.95fr) 96px');
  });
});

describe('largeurs estimées des textes', () => {
  // Blanc 0,34 ; chiffre 0,66 ; M W m w @ % 1,02 ; lettres étroites et ponctuation 0,4 ;
  // majuscule 0,8 ; minuscule 0,64 ; le reste 0,6.
  it.each([
    ['', 0, 0],
    ['Wi 1', 2.42, 1.42],
    ['é É', 0.64 + 0.34 + 0.8, 0.8],
    ['ab\u00a0cd\u202fMMM', 0.64 * 4 + 0.68 + 3.06, 3.06],
    ['\tW', 0.6 + 1.02, 1.02],
    ['😀x', 0.6 + 0.64, 1.24],
    ['Ωω\u3000ß', 0.8 + 0.64 + 0.6 + 0.64, 1.44],
  ])('%j : texte %f em, mot le plus long %f em', (texte, ligne, mot) => {
    expect(largeurTexteEm(texte)).toBeCloseTo(ligne, 9);
    expect(largeurMotLePlusLongEm(texte)).toBeCloseTo(mot, 9);
  });
});

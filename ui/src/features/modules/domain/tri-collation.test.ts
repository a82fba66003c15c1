import { describe, expect, it } from 'vitest';
import { comparerCollation, ordreCollation } from '@/features/modules/domain/tri-collation';

// Référence : le tri complet par la collation, stable.
function attendu(textes: readonly string[], signe: 1 | -1): number[] {
  return textes.map((_, i) => i).sort((a, b) => signe * comparerCollation(textes[a] as string, textes[b] as string) || a - b);
}

describe('tri par collation française', () => {
  // Casse, accents, ponctuation, chiffres, blancs, vides, doublons, lettres liées et hors latin.
  const pieges = [
    'côte', 'cote', 'Côte', 'coté', 'côté', 'COTE', 'co-te', 'co te', 'cote2', 'cote10', '', ' ', 'Éric', 'eric', 'Eric',
    'Œuvre', 'oeuvre', 'ouvrage', 'Ä', 'a', 'b', 'B', 'ß', 'ss', 'Ζήτα', 'Alpha', 'alpha', 'zèbre', 'Zèbre', '#1', '1#',
    'a_b', 'a{b', 'a~b', 'a.b', 'ab', '10', '9', 'Client 12 (Poto-Poto)', 'Client 12 (Bacongo)', 'client 12', 'cote',
  ];

  it.each([1, -1] as const)('donne exactement l’ordre de la collation, doublons dans l’ordre reçu (sens %i)', (signe) => {
    expect(ordreCollation(pieges, signe)).toEqual(attendu(pieges, signe));
  });

  it('reste exact sur une grande liste mêlée, et quand la clé s’écarte partout (repli sur la collation)', () => {
    // Casse seule différente, en nombre : la clé les range déjà comme la collation.
    const casse = Array.from({ length: 2000 }, (_, i) => ['Élodie', 'eloise', 'Marc', 'marc', '', 'MARC', 'élodie'][(i * 3) % 7] as string);
    expect(ordreCollation(casse, 1)).toEqual(attendu(casse, 1));
    expect(ordreCollation(casse, -1)).toEqual(attendu(casse, -1));
    const mots = ['Iroko', 'iroko', 'Sapelli', 'sapélli', 'Wengé', 'wenge', 'Ébène', 'ebene', 'Okoumé', 'okoume'];
    const grande = Array.from({ length: 3000 }, (_, i) => `${mots[(i * 7) % mots.length]} ${(i * 31) % 97}`);
    expect(ordreCollation(grande, 1)).toEqual(attendu(grande, 1));
    // Chiffres arabes-indiens : rangés par la collation avec les chiffres, par la clé après les
    // lettres ; les écarts dépassent le budget de l'insertion, la collation reprend tout.
    const chiffres = Array.from({ length: 1500 }, (_, i) => ['b', '٣', 'a', '٢ x', 'Z'][i % 5] as string);
    expect(ordreCollation(chiffres, 1)).toEqual(attendu(chiffres, 1));
    const grec = Array.from({ length: 500 }, (_, i) => `${'ΑΒΓΔΕΖΗΘ'[(i * 5) % 8]}${'αβγδεζηθ'[(i * 3) % 8]}${i % 7}`);
    expect(ordreCollation(grec, -1)).toEqual(attendu(grec, -1));
  });
});

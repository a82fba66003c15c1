import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import { decoupageDocument, estimerRangeesParPage, lignesTexte } from '@/shared/documents/pagination-document';
import { structureDocument } from '@/shared/documents/structure-document';

function demande(n: number, p: Partial<DemandeDocumentA4> = {}): DemandeDocumentA4 {
  return {
    titre: 'État — Commandes',
    dateDocument: '27/11/2026',
    structure: structureDocument({ ...STRUCTURE_DEFAUT, niveaux: ['Atelier de Poto-Poto'], nomOrganisme: 'Atelier Iroko' }),
    entetes: ['N°', 'Client', 'Total'],
    lignes: Array.from({ length: n }, (_v, i) => [`CMD-${i + 1}`, `Client ${i + 1}`, `${i + 1} 000 FCFA`]),
    ligneTotaux: ['TOTAL', '', '1 FCFA'],
    signable: true,
    orientation: 'portrait',
    ...p,
  };
}

describe('lignes d’un texte', () => {
  it.each([
    ['', 100, 1],
    ['Client', 100, 1],
    ['un deux trois quatre cinq six sept huit', 60, 3],
    ['a\nb\nc', 100, 3],
    // Un mot plus large que la colonne occupe plusieurs lignes.
    ['XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX', 50, 6],
  ])('%j dans %i pt', (texte, largeur, attendu) => {
    expect(lignesTexte(texte, 9, false, largeur)).toBe(attendu);
  });
});

describe('découpage en pages', () => {
  it('une page pleine, puis des pages sans l’en-tête du document ; rien de perdu', () => {
    const pages = estimerRangeesParPage(demande(100));
    expect(pages.reduce((s, v) => s + v, 0)).toBe(100);
    expect(pages.length).toBeGreaterThanOrEqual(2);
    // Les pages suivantes tiennent plus de rangées que la première (pas d'en-tête ni de titre).
    expect(pages[1]).toBeGreaterThan(pages[0] ?? 0);
    expect(pages.every((v) => v > 0)).toBe(true);
  });

  it('les rangées hautes (texte sur plusieurs lignes, hauteur minimale) prennent plus de place', () => {
    const courtes = estimerRangeesParPage(demande(60))[0] ?? 0;
    const longues = demande(60, { lignes: demande(60).lignes.map((l) => [l[0] ?? '', 'Une longue observation '.repeat(8), l[2] ?? '']) });
    expect(estimerRangeesParPage(longues)[0]).toBeLessThan(courtes);
    expect(estimerRangeesParPage(demande(60, { hauteurMinRangeePt: 40 }))[0]).toBeLessThan(courtes);
  });

  it('la dernière page garde la place des totaux et de la signature', () => {
    // Le plus grand nombre de rangées qui tient sur une page avec la signature…
    let n = 1;
    while (estimerRangeesParPage(demande(n + 1)).length === 1) n++;
    // … la mention finale (somme en toutes lettres) prend sa place aussi…
    expect(estimerRangeesParPage(demande(n, { mentionFinale: 'Arrêtée la présente à la somme de cent mille francs CFA.' }))).toHaveLength(2);
    // … sans signature, une page en tient davantage.
    expect(estimerRangeesParPage(demande(n + 1, { signable: false }))).toHaveLength(1);
    // Jamais une dernière page vide : la rangée de trop y part avec les totaux.
    expect(estimerRangeesParPage(demande(n + 1))).toEqual([n, 1]);
  });

  it.each([
    [[10, 7], [10, 7]],
    [[10, 6], null],
    [[0, 17], null],
    [[8.5, 8.5], null],
  ])('découpage porté %j', (porte, attendu) => {
    const d = demande(17, { rangeesParPage: porte });
    expect(decoupageDocument(d)).toEqual(attendu ?? estimerRangeesParPage(d));
  });

  it('demande sans rangée ni colonne : une page', () => {
    expect(estimerRangeesParPage(demande(0))).toEqual([0]);
    expect(estimerRangeesParPage(demande(3, { entetes: [] }))).toEqual([3]);
  });
});

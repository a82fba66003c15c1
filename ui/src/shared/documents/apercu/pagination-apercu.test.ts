import { describe, expect, it } from 'vitest';
import { indicateurPage, nombrePagesApercu, pageBornee, rangeesDeLaPage } from '@/shared/documents/apercu/pagination-apercu';

describe('pages de l’aperçu', () => {
  it.each([
    [[0], 1],
    [[], 1],
    [[20], 1],
    [[34, 3], 2],
  ])('découpage %j : %i page(s)', (decoupage, pages) => {
    expect(nombrePagesApercu(decoupage)).toBe(pages);
  });

  it.each([
    [[34, 3], 1, 0, 34],
    [[34, 3], 2, 34, 37],
    [[34, 3], 9, 34, 37],
    [[34, 3], 0, 0, 34],
    [[30, 35, 2], 3, 65, 67],
    [[0], 1, 0, 0],
  ])('découpage %j, page %i : [%i, %i[', (decoupage, page, debut, fin) => {
    expect(rangeesDeLaPage(decoupage, page)).toEqual({ debut, fin });
  });

  it.each([[0, 3, 1], [4, 3, 3], [2, 3, 2], [Number.NaN, 3, 1], [2.7, 3, 2], [5, 0, 1]])('page %s sur %i → %i', (p, n, attendu) => {
    expect(pageBornee(p, n)).toBe(attendu);
  });

  it('indicateur', () => expect(indicateurPage(2, 5)).toBe('Page 2 / 5'));
});

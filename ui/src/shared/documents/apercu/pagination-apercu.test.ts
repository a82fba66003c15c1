import { describe, expect, it } from 'vitest';
import { indicateurPage, nombrePagesApercu, pageBornee, rangeesDeLaPage } from '@/shared/documents/apercu/pagination-apercu';

describe('pages de l’aperçu', () => {
  it.each([
    ['portrait', 0, 1],
    ['portrait', 1, 1],
    ['portrait', 16, 1],
    ['portrait', 17, 2],
    ['portrait', 33, 3],
    ['landscape', 0, 1],
    ['landscape', 10, 1],
    ['landscape', 11, 2],
    ['landscape', 21, 3],
  ] as const)('%s, %i rangées : %i page(s)', (orientation, n, pages) => {
    expect(nombrePagesApercu(n, orientation)).toBe(pages);
  });

  it.each([
    ['portrait', 17, 1, 0, 16],
    ['portrait', 17, 2, 16, 17],
    ['landscape', 11, 2, 10, 11],
    ['landscape', 11, 9, 10, 11],
    ['landscape', 11, 0, 0, 10],
    ['portrait', 0, 1, 0, 0],
  ] as const)('%s, %i rangées, page %i : [%i, %i[', (orientation, n, page, debut, fin) => {
    expect(rangeesDeLaPage(n, orientation, page)).toEqual({ debut, fin });
  });

  it.each([[0, 3, 1], [4, 3, 3], [2, 3, 2], [Number.NaN, 3, 1], [2.7, 3, 2], [5, 0, 1]])('page %s sur %i → %i', (p, n, attendu) => {
    expect(pageBornee(p, n)).toBe(attendu);
  });

  it('indicateur', () => expect(indicateurPage(2, 5)).toBe('Page 2 / 5'));
});

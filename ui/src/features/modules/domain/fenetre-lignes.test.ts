import { describe, expect, it } from 'vitest';
import { decalagesLignes, ligneA, lignesDansBande, plageADessiner } from '@/features/modules/domain/fenetre-lignes';

describe('fenêtre des lignes dessinées', () => {
  // Hauteurs inégales : une ligne sur trois occupe deux lignes de texte.
  const d = decalagesLignes(10, (i) => (i % 3 === 0 ? 60 : 30));

  it('cumule les hauteurs et retrouve la ligne sous une ordonnée', () => {
    expect(Array.from(d.slice(0, 5))).toEqual([0, 60, 90, 120, 180]);
    expect(d[10]).toBe(4 * 60 + 6 * 30);
    expect([0, 59.9, 60, 119, 120, 419, 420, 10_000].map((y) => ligneA(d, y))).toEqual([0, 0, 1, 2, 3, 9, 10, 10]);
  });

  it('prend les lignes qui touchent la bande, jamais hors de la liste', () => {
    expect(lignesDansBande(d, 70, 130)).toEqual({ debut: 1, fin: 4 });
    expect(lignesDansBande(d, -500, 10)).toEqual({ debut: 0, fin: 1 });
    // Au-delà de la fin : la dernière ligne reste dessinée.
    expect(lignesDansBande(d, 5000, 6000)).toEqual({ debut: 9, fin: 10 });
    expect(lignesDansBande(decalagesLignes(0, () => 30), 0, 800)).toEqual({ debut: 0, fin: 0 });
  });

  it('garde la plage dessinée tant qu’elle couvre la partie visible avec sa marge, en prend une plus large sinon', () => {
    const longue = decalagesLignes(50_000, () => 40);
    const premiere = plageADessiner(longue, 0, 800, null);
    expect(premiere).toEqual({ debut: 0, fin: 36 });
    // Un petit défilement : la même plage (aucun nouveau dessin).
    expect(plageADessiner(longue, 100, 900, premiere)).toBe(premiere);
    // La dernière ligne atteinte : la plage suit, sans dépasser la liste.
    const fin = plageADessiner(longue, 50_000 * 40 - 800, 50_000 * 40, premiere);
    expect(fin.fin).toBe(50_000);
    expect(fin.debut).toBeGreaterThan(49_900);
    // Liste raccourcie sous la plage dessinée (recherche) : nouvelle plage.
    expect(plageADessiner(decalagesLignes(3, () => 40), 0, 800, fin)).toEqual({ debut: 0, fin: 3 });
  });
});

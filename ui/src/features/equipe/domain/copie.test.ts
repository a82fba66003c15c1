import { describe, expect, it } from 'vitest';
import { copierPuisAnnoncer } from '@/features/equipe/domain/copie';

describe('copierPuisAnnoncer', () => {
  it("n'annonce qu'après la réussite de l'écriture", async () => {
    let terminer: () => void = () => {};
    const ecrits: string[] = [];
    const ecrire = (t: string) =>
      new Promise<void>((r) => {
        ecrits.push(t);
        terminer = r;
      });
    let annonce: string | null | undefined;
    const copie = copierPuisAnnoncer(ecrire, 'lien', 'copié').then((a) => (annonce = a));
    await Promise.resolve();
    expect(ecrits).toEqual(['lien']);
    expect(annonce).toBeUndefined();
    terminer();
    await copie;
    expect(annonce).toBe('copié');
  });

  it('un refus du presse-papiers ne dit rien', async () => {
    expect(await copierPuisAnnoncer(() => Promise.reject(new Error('refus')), 'lien', 'copié')).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import vecteurs from '@/shared/documents/somme-en-lettres.vecteurs.json';
import { nombreEnLettres, nomMonnaie, phraseArrete } from '@/shared/documents/somme-en-lettres';

describe('nombre en lettres', () => {
  it.each(vecteurs.nombres as [number, string][])('%d', (n, attendu) => {
    expect(nombreEnLettres(n)).toBe(attendu);
  });

  it('arrondit et neutralise les valeurs non finies', () => {
    expect(nombreEnLettres(240000.4)).toBe('deux cent quarante mille');
    expect(nombreEnLettres(Number.NaN)).toBe('zéro');
  });
});

describe("phrase d'arrêté", () => {
  it.each(vecteurs.phrases as [number, string, string][])('%d %s', (n, devise, attendu) => {
    expect(phraseArrete(n, devise)).toBe(attendu);
  });

  it('monnaie selon la devise du pays', () => {
    expect(nomMonnaie('FCFA').pluriel).toBe('francs CFA');
    expect(nomMonnaie('CDF').pluriel).toBe('francs congolais');
    expect(nomMonnaie('EUR').pluriel).toBe('EUR');
  });
});

import { describe, expect, it } from 'vitest';
import { AJUSTEMENT_TITRE_ENTETE, ajusterTitre, type StyleTitre } from '@/shared/affichage/ajuster-titre';

// Texte de n caractères : largeur = n × taille × (0,6 + espacement).
function mesureur(caracteres: number, largeurElement: number) {
  const appels: StyleTitre[] = [];
  const mesurer = (s: StyleTitre) => {
    appels.push(s);
    return { largeurTexte: caracteres * s.taillePx * (0.6 + (s.espacementEm ?? 0)), largeurElement };
  };
  return { mesurer, appels };
}

describe('ajusterTitre', () => {
  it('un titre qui tient garde la taille maximale et l’espacement de la feuille', () => {
    const { mesurer, appels } = mesureur(14, 300);
    expect(ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE)).toEqual({ taillePx: 16.5, espacementEm: null });
    expect(appels).toHaveLength(1);
  });

  it('élément de moins de 40 px : on s’arrête à la taille maximale', () => {
    const { mesurer } = mesureur(14, 39);
    expect(ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE)).toEqual({ taillePx: 16.5, espacementEm: null });
  });

  it('réduit d’abord la taille par pas de 0,4 px', () => {
    // 14 car. × 0,6 = 8,4 px par px de taille ; 120 px → taille ≤ 14,35.
    const { mesurer } = mesureur(14, 120);
    expect(ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE)).toEqual({ taillePx: 14.1, espacementEm: null });
  });

  it('puis resserre les lettres jusqu’à -0,04 em, puis réduit par pas de 0,3 px jusqu’à 10 px', () => {
    // Taille 10,9 après la première passe ; le resserrement ne suffit pas.
    const { mesurer, appels } = mesureur(14, 58);
    const style = ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE);
    expect(appels.some((s) => s.espacementEm === -0.04 && s.taillePx === 10.9)).toBe(true);
    expect(style).toEqual({ taillePx: 10, espacementEm: -0.04 });
  });

  it('resserrement suffisant : la taille ne descend plus', () => {
    // À 10,9 px : 14 × 10,9 × (0,6 + e) ≤ 91,5 → e ≤ -0,0004…
    const { mesurer } = mesureur(14, 91);
    const style = ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE);
    expect(style.taillePx).toBe(10.9);
    expect(style.espacementEm).toBe(-0.005);
  });

  it('jamais plus de 60 essais, et rien sous les minimums', () => {
    const { mesurer, appels } = mesureur(400, 100);
    const style = ajusterTitre(mesurer, AJUSTEMENT_TITRE_ENTETE);
    expect(appels.length).toBeLessThanOrEqual(61);
    expect(style.taillePx).toBeGreaterThanOrEqual(10);
    expect(style.espacementEm ?? 0).toBeGreaterThanOrEqual(-0.04);
  });

  it('bornes de l’écran de déverrouillage (14 à 20 px) : jamais sous 14 px', () => {
    const { mesurer } = mesureur(40, 200);
    const style = ajusterTitre(mesurer, { tailleMin: 14, tailleMax: 20, espacementMin: -0.04 });
    expect(style.taillePx).toBeGreaterThanOrEqual(14);
    expect(style.taillePx).toBeLessThan(20);
  });
});

import { describe, expect, it } from 'vitest';
import {
  dimensionsPage,
  facteurAjuste,
  facteurBorne,
  texteZoom,
  zoneUtile,
  zoomMoins,
  zoomPlus,
} from '@/shared/documents/apercu/zoom-apercu';

const PORTRAIT = dimensionsPage('portrait');
const PAYSAGE = dimensionsPage('landscape');

describe('ajustements', () => {
  it.each([
    // zone (brute), mode, page, facteur
    ['large écran : la largeur ne dépasse jamais 100 %', { largeur: 1600, hauteur: 900 }, 'largeur', PORTRAIT, 1],
    ['page entière sur un grand écran : la hauteur limite', { largeur: 1600, hauteur: 900 }, 'page', PORTRAIT, 880 / 1123],
    ['téléphone 360 px : largeur', { largeur: 360, hauteur: 640 }, 'largeur', PORTRAIT, 340 / 794],
    ['téléphone 360 px : page entière', { largeur: 360, hauteur: 640 }, 'page', PORTRAIT, 340 / 794],
    ['paysage dans 1280 px', { largeur: 1280, hauteur: 700 }, 'largeur', PAYSAGE, 1],
    ['paysage page entière dans 1280 × 700', { largeur: 1280, hauteur: 700 }, 'page', PAYSAGE, 680 / 794],
    ['zone minuscule : au moins 240 px comptés', { largeur: 50, hauteur: 30 }, 'page', PORTRAIT, 240 / 1123],
    ['zone nulle (non mesurée)', { largeur: 0, hauteur: 0 }, 'largeur', PORTRAIT, 240 / 794],
    ['page très haute : jamais sous 20 %', { largeur: 300, hauteur: 300 }, 'page', { largeur: 794, hauteur: 6000 }, 0.2],
  ] as const)('%s', (_, zone, mode, page, attendu) => {
    expect(facteurAjuste(mode, zone, page)).toBeCloseTo(attendu, 5);
  });

  it('zone utile', () => {
    expect(zoneUtile(1000, 100)).toEqual({ largeur: 980, hauteur: 240 });
    expect(zoneUtile(Number.NaN, 500)).toEqual({ largeur: 240, hauteur: 480 });
  });
});

describe('zoom manuel', () => {
  it('« + » répété s’arrête à 200 %, « − » répété à 20 %', () => {
    let f = 1;
    const vus: string[] = [];
    for (let i = 0; i < 12; i++) vus.push(texteZoom((f = zoomPlus(f))));
    expect(vus).toEqual(['112 %', '124 %', '136 %', '148 %', '160 %', '172 %', '184 %', '196 %', '200 %', '200 %', '200 %', '200 %']);
    for (let i = 0; i < 30; i++) f = zoomMoins(f);
    expect(f).toBe(0.2);
    expect(texteZoom(f)).toBe('20 %');
    expect(zoomPlus(f)).toBeCloseTo(0.32, 10);
  });

  it.each([[5, 2], [-1, 0.2], [Number.NaN, 1], [Number.POSITIVE_INFINITY, 1], [0.734, 0.734]])('borne %s → %s', (f, attendu) => {
    expect(facteurBorne(f)).toBe(attendu);
  });

  it.each([[0.4282, '43 %'], [1, '100 %'], [0.995, '100 %'], [2, '200 %']])('texte %s → %s', (f, t) => expect(texteZoom(f)).toBe(t));
});

import { describe, expect, it } from 'vitest';
import { estDispositionTelephone } from '@/shared/affichage/disposition-telephone';

describe('estDispositionTelephone', () => {
  it.each([
    ['360 de large', { largeurInterieure: 360, hauteurInterieure: 740, pointeurGrossier: true }, true],
    ['639 de large', { largeurInterieure: 639, hauteurInterieure: 900, pointeurGrossier: false }, true],
    ['640 de large', { largeurInterieure: 640, hauteurInterieure: 900, pointeurGrossier: false }, false],
    ['1280 × 800 souris', { largeurInterieure: 1280, hauteurInterieure: 800, pointeurGrossier: false }, false],
    ['téléphone couché tactile', { largeurInterieure: 844, hauteurInterieure: 390, pointeurGrossier: true }, true],
    ['couché tactile trop large', { largeurInterieure: 921, hauteurInterieure: 390, pointeurGrossier: true }, false],
    ['couché tactile 920 × 500', { largeurInterieure: 920, hauteurInterieure: 500, pointeurGrossier: true }, true],
    ['couché tactile trop haut', { largeurInterieure: 844, hauteurInterieure: 501, pointeurGrossier: true }, false],
    ['petite fenêtre à la souris', { largeurInterieure: 844, hauteurInterieure: 390, pointeurGrossier: false }, false],
    ['largeur intérieure nulle : largeur client', { largeurInterieure: 0, largeurClient: 500, pointeurGrossier: false }, true],
    ['aucune mesure : 1024 × 800', { pointeurGrossier: true }, false],
    ['hauteur client en secours', { largeurInterieure: 800, hauteurClient: 400, pointeurGrossier: true }, true],
  ] as const)('%s → %s', (_cas, mesures, attendu) => {
    expect(estDispositionTelephone(mesures)).toBe(attendu);
  });
});

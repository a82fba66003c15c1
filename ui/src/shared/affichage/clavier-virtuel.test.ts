import { describe, expect, it } from 'vitest';
import { clavierOuvert } from '@/shared/affichage/clavier-virtuel';

const base = { largeurFenetre: 390, hauteurInterieure: 844, hauteurVisible: 844, focus: null };

describe('clavierOuvert', () => {
  it.each([
    ['rien', base, false],
    ['zone visible à 70 %', { ...base, hauteurVisible: 590 }, true],
    ['zone visible à 80 %', { ...base, hauteurVisible: 676 }, false],
    ['focus dans un champ texte', { ...base, focus: { balise: 'INPUT', type: 'text' } }, true],
    ['focus dans un champ numérique', { ...base, focus: { balise: 'input', type: 'tel' } }, true],
    ['focus dans une zone de texte', { ...base, focus: { balise: 'TEXTAREA', type: '' } }, true],
    ['focus dans une liste', { ...base, focus: { balise: 'SELECT', type: 'select-one' } }, true],
    ['case à cocher', { ...base, focus: { balise: 'INPUT', type: 'checkbox' } }, false],
    ['curseur', { ...base, focus: { balise: 'INPUT', type: 'range' } }, false],
    ['fichier', { ...base, focus: { balise: 'INPUT', type: 'file' } }, false],
    ['bouton', { ...base, focus: { balise: 'BUTTON', type: 'submit' } }, false],
    ['fenêtre large, champ texte', { ...base, largeurFenetre: 640, focus: { balise: 'INPUT', type: 'text' } }, false],
    ['pas de visualViewport', { ...base, hauteurVisible: null }, false],
  ] as const)('%s → %s', (_cas, etat, attendu) => {
    expect(clavierOuvert(etat)).toBe(attendu);
  });
});

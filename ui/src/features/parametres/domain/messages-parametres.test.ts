import { describe, expect, it } from 'vitest';
import { libelleCurseur, messageExemplesCrees, messageExemplesSupprimes, messageOrientation } from '@/features/parametres/domain/messages-parametres';
import { phraseAcceptable } from '@/features/parametres/domain/phrase-sauvegarde';

describe('messages des paramètres', () => {
  it.each([
    ['fiche', 'portrait', 'Orientation des fiches individuelles enregistrée : Portrait.'],
    ['liste', 'landscape', 'Orientation des états récapitulatifs enregistrée : Paysage.'],
    ['vierge', 'portrait', 'Orientation des fiches vierges enregistrée : Portrait.'],
  ] as const)('%s %s', (sorte, o, attendu) => {
    expect(messageOrientation(sorte, o)).toBe(attendu);
  });

  it('curseurs : px au bureau, dp sur téléphone', () => {
    expect(libelleCurseur('Hauteur', 44, false)).toBe('Hauteur (44 px)');
    expect(libelleCurseur('Écart libellé', 2, true)).toBe('Écart libellé (2 dp)');
  });

  it('exemples', () => {
    expect(messageExemplesCrees(15)).toBe('15 exemples créés.');
    expect(messageExemplesSupprimes(0)).toBe('0 exemples supprimés (vos fiches réelles sont préservées).');
  });
});

describe('phrase secrète', () => {
  it.each([
    ['', false],
    ['abcde', false],
    ['abcdef', true],
    // Jamais rognée : les espaces comptent.
    ['  abc ', true],
    ['     ', false],
    // Unités UTF-16, la règle du cœur : deux émojis font 4 unités, trois en font 6.
    ['😀😀', false],
    ['😀😀😀', true],
    ['éééééé', true],
  ])('%j → %s', (phrase, ok) => {
    expect(phraseAcceptable(phrase)).toBe(ok);
  });
});

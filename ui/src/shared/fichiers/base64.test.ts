import { describe, expect, it } from 'vitest';
import { base64VersOctets, MESSAGE_BASE64_INVALIDE, octetsVersBase64 } from '@/shared/fichiers/base64';
import { texteVersBase64 } from '@/shared/fichiers/encoder-texte';

const octets = (...valeurs: number[]) => new Uint8Array(valeurs);
const texte = (b: Uint8Array) => new TextDecoder().decode(b);

describe('texteVersBase64 : UTF-8 puis Base64 avec remplissage', () => {
  it.each([
    ['', ''],
    ['A', 'QQ=='],
    ['AB', 'QUI='],
    ['ABC', 'QUJD'],
    ['é', 'w6k='],
    ['Fiche d’été : 240 000 FCFA', 'RmljaGUgZOKAmcOpdMOpIDogMjQwIDAwMCBGQ0ZB'],
    ['€', '4oKs'],
    ['🪚', '8J+qmg=='],
    ['a;b\r\n"c"', 'YTtiDQoiYyI='],
  ])('%j → %j', (entree, attendu) => {
    expect(texteVersBase64(entree)).toBe(attendu);
    expect(texte(base64VersOctets(attendu))).toBe(entree);
  });

  it('rend toutes les valeurs d’octet et utilise « + » et « / »', () => {
    const tous = Uint8Array.from({ length: 256 }, (_, i) => i);
    const encode = octetsVersBase64(tous);
    expect(encode).toBe(btoa(String.fromCharCode(...tous)));
    expect(base64VersOctets(encode)).toEqual(tous);
    expect(octetsVersBase64(octets(0xfb, 0xff))).toBe('+/8=');
  });
});

describe('base64VersOctets', () => {
  it.each([
    ['QUJD', 'ABC'],
    ['QUI=', 'AB'],
    ['QUI', 'AB'],
    ['QQ', 'A'],
    ['Q', ''],
    ['QU\nJD\r\n', 'ABC'],
    [' Q U\tJ D\f', 'ABC'],
    ['QUI=ignoré après le signe égal', 'AB'],
  ])('%j → %j', (entree, attendu) => {
    expect(texte(base64VersOctets(entree))).toBe(attendu);
  });

  it.each(['QU-D', 'QU_D', 'QUJD\u00e9', 'QUJD\u000b', 'QU JD%'])('refuse %j', (entree) => {
    expect(() => base64VersOctets(entree)).toThrow(MESSAGE_BASE64_INVALIDE);
  });
});

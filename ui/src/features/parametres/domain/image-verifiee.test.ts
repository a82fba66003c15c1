import { describe, expect, it } from 'vitest';
import { dataUrlImage, tailleAcceptable, TAILLE_MAX_IMAGE, typeImage } from '@/features/parametres/domain/image-verifiee';

const octets = (...tetes: number[][]) => new Uint8Array(tetes.flat());
const ascii = (t: string) => [...t].map((c) => c.charCodeAt(0));

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG = [0xff, 0xd8, 0xff, 0xe0];
const WEBP = [...ascii('RIFF'), 0x24, 0, 0, 0, ...ascii('WEBP'), ...ascii('VP8 ')];

describe('octets magiques', () => {
  it.each([
    ['PNG', octets(PNG, [0, 0, 0, 13]), 'image/png'],
    ['JPEG', octets(JPEG, [0, 16]), 'image/jpeg'],
    ['WebP', octets(WEBP), 'image/webp'],
    ['GIF', octets(ascii('GIF89a')), null],
    ['SVG', octets(ascii('<svg xmlns="http://www.w3.org/2000/svg"/>')), null],
    ['RIFF non WebP (WAV)', octets(ascii('RIFF'), [0x24, 0, 0, 0], ascii('WAVEfmt ')), null],
    ['PNG tronqué', octets(PNG.slice(0, 7)), null],
    ['JPEG à deux octets', octets([0xff, 0xd8]), null],
    ['RIFF sans la suite', octets(ascii('RIFF')), null],
    ['vide', octets(), null],
    ['texte nommé .png', octets(ascii('hello.png')), null],
  ])('%s', (_nom, o, attendu) => {
    expect(typeImage(o)).toBe(attendu);
  });
});

describe('taille', () => {
  it.each([
    [0, false],
    [1, true],
    [TAILLE_MAX_IMAGE, true],
    [TAILLE_MAX_IMAGE + 1, false],
    [2 * 1024 * 1024, false],
    [Number.NaN, false],
  ])('%d octets → %s', (n, ok) => {
    expect(tailleAcceptable(n)).toBe(ok);
  });
});

describe('data URL', () => {
  it('type tiré des octets, contenu en Base64', () => {
    expect(dataUrlImage(octets(PNG))).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(dataUrlImage(octets(JPEG))).toBe('data:image/jpeg;base64,/9j/4A==');
  });

  it('1 Mio pile accepté, un octet de plus refusé, même avec une tête PNG', () => {
    const juste = new Uint8Array(TAILLE_MAX_IMAGE);
    juste.set(PNG);
    expect(dataUrlImage(juste)?.startsWith('data:image/png;base64,iVBORw0KGgo')).toBe(true);
    const trop = new Uint8Array(TAILLE_MAX_IMAGE + 1);
    trop.set(PNG);
    expect(dataUrlImage(trop)).toBeNull();
  });

  it('contenu inconnu refusé', () => {
    expect(dataUrlImage(octets(ascii('GIF89a')))).toBeNull();
  });
});

import { describe, expect, it } from 'vitest';
import { srcImageSure } from '@/shared/documents/image-sure';

describe('srcImageSure', () => {
  it.each([
    'data:image/png;base64,iVBORw0KGgo=',
    'data:image/jpeg;base64,/9j/4AAQ',
    'data:image/webp;base64,UklGRg==',
    'data:image/png;base64,',
  ])('gardée : %s', (url) => expect(srcImageSure(url)).toBe(url));

  it.each([
    ['javascript', 'javascript:alert(1)'],
    ['SVG', 'data:image/svg+xml;base64,PHN2Zz4='],
    ['HTML', 'data:text/html;base64,PHNjcmlwdD4='],
    ['adresse extérieure', 'https://exemple.test/logo.png'],
    ['guillemet qui sortirait de l’attribut', 'data:image/png;base64,AA" onerror="x'],
    ['espace', 'data:image/png;base64,AA AA'],
    ['majuscules du type', 'data:IMAGE/PNG;base64,AAAA'],
    ['non Base64', 'data:image/png,AAAA'],
    ['vide', ''],
    ['non texte', 42],
    ['absente', undefined],
  ])('écartée : %s', (_, url) => expect(srcImageSure(url)).toBeUndefined());
});

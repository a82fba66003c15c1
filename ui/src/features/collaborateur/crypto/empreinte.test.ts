import { pbkdf2 } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import { describe, expect, it } from 'vitest';
import { avecSecours, derivateurDirect, derivateurSubtle, derivateurWorker, nouvelUuid, selAleatoire } from '@/features/collaborateur/crypto/empreinte';
import { hexVersOctets, octetsVersHex, pbkdf2ParTranches } from '@/features/collaborateur/crypto/pbkdf2-tranches';

// Référence : le PBKDF2 natif de la plate-forme d'essai (OpenSSL sous Node).
const webcrypto = globalThis.crypto;
async function reference(secret: string, selHex: string, n: number): Promise<string> {
  const cle = await webcrypto.subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await webcrypto.subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: hexVersOctets(selHex) as Uint8Array<ArrayBuffer>, iterations: n }, cle, 256);
  return octetsVersHex(new Uint8Array(bits));
}

describe('PBKDF2 par tranches', () => {
  it.each([
    ['PIN à zéros de tête', '000123', '00112233445566778899aabbccddeeff', 1],
    ['PIN, 2 itérations', '246802', '0f0e0d0c0b0a09080706050403020100', 2],
    ['mot de passe accentué', 'Mé­lodie été', 'ffffffffffffffffffffffffffffffff', 4096],
    ['six espaces', '      ', '0123456789abcdef0123456789abcdef', 20_001],
    ['secret vide', '', 'a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5', 40_000],
  ])('%s : égal au PBKDF2 natif et à pbkdf2 de @noble/hashes', async (_cas, secret, sel, n) => {
    const attendu = await reference(secret, sel, n);
    expect(pbkdf2ParTranches(secret, sel, n)).toBe(attendu);
    expect(octetsVersHex(pbkdf2(sha256, secret, hexVersOctets(sel), { c: n, dkLen: 32 }))).toBe(attendu);
  });

  it('progression croissante jusqu’à 1, une annonce par tranche', () => {
    const parts: number[] = [];
    pbkdf2ParTranches('123456', '00'.repeat(16), 50_000, (p) => parts.push(p));
    expect(parts).toEqual([20_001 / 50_000, 40_001 / 50_000, 1, 1]);
  });

  it('itérations invalides refusées', () => {
    expect(() => pbkdf2ParTranches('a', '00', 0)).toThrow(RangeError);
  });
});

describe('dérivateurs', () => {
  it('crypto.subtle et le repli donnent la même empreinte', async () => {
    const sel = selAleatoire((o) => webcrypto.getRandomValues(o));
    const a = await derivateurSubtle(webcrypto.subtle, 3000).deriver('secret1', sel);
    const parts: number[] = [];
    const b = await derivateurDirect(3000).deriver('secret1', sel, (p) => parts.push(p));
    expect(a).toBe(b);
    expect(a).toMatch(/^[0-9a-f]{64}$/);
    expect(parts.at(-1)).toBe(1);
  });
});

describe('fil de calcul', () => {
  // Faux Worker qui exécute le calcul de repli comme le ferait le vrai fil, messages compris.
  function faux(enPanne = false) {
    const fil = {
      onmessage: null as ((e: MessageEvent) => void) | null,
      onerror: null as (() => void) | null,
      terminate: () => undefined,
      postMessage(d: { numero: number; secret: string; selHex: string; iterations: number }) {
        setTimeout(() => {
          if (enPanne) return fil.onerror?.();
          const hex = pbkdf2ParTranches(d.secret, d.selHex, d.iterations, (part) => fil.onmessage?.({ data: { numero: d.numero, part } } as MessageEvent));
          fil.onmessage?.({ data: { numero: d.numero, hex } } as MessageEvent);
        }, 0);
      },
    };
    return fil as unknown as Worker;
  }

  it('réponses rendues à leur demande, progression transmise', async () => {
    const d = derivateurWorker(() => faux(), 25_000);
    const parts: number[] = [];
    const [a, b] = await Promise.all([d.deriver('111111', '00'.repeat(16), (p) => parts.push(p)), d.deriver('222222', '00'.repeat(16))]);
    expect(a).toBe(pbkdf2ParTranches('111111', '00'.repeat(16), 25_000));
    expect(b).toBe(pbkdf2ParTranches('222222', '00'.repeat(16), 25_000));
    expect(parts.at(-1)).toBe(1);
  });

  it('fil refusé : le calcul passe sur la page, même empreinte', async () => {
    const d = avecSecours(derivateurWorker(() => faux(true), 1000), derivateurDirect(1000));
    expect(await d.deriver('secret1', 'ab'.repeat(16))).toBe(pbkdf2ParTranches('secret1', 'ab'.repeat(16), 1000));
  });
});

describe('aléa', () => {
  it('sel : 32 caractères hexadécimaux minuscules', () => {
    expect(selAleatoire(() => undefined)).toBe('0'.repeat(32));
    expect(selAleatoire((o) => o.fill(0xab))).toBe('ab'.repeat(16));
  });

  it('UUID v4 tiré de getRandomValues quand randomUUID manque', () => {
    const sans = { getRandomValues: <T extends ArrayBufferView | null>(o: T) => (new Uint8Array((o as unknown as Uint8Array).buffer).fill(0xff), o) };
    expect(nouvelUuid(sans as Pick<Crypto, 'getRandomValues'>)).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
    expect(nouvelUuid({ ...sans, randomUUID: () => 'natif' } as unknown as Crypto)).toBe('natif');
    expect(nouvelUuid({ getRandomValues: (o) => webcrypto.getRandomValues(o) } as Pick<Crypto, 'getRandomValues'>)).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });
});

// PBKDF2-HMAC-SHA-256 à 256 bits de sortie, calculé par tranches pour pouvoir annoncer sa
// progression : la fonction de hachage et HMAC sont ceux de @noble/hashes, seule la boucle
// U1 ^ U2 ^ … ^ Uc (un seul bloc, puisque 32 octets = une sortie de SHA-256) est écrite ici.
// Employé hors contexte sûr, où crypto.subtle manque ; toujours dans un Web Worker.
import { hmac } from '@noble/hashes/hmac.js';
import { sha256 } from '@noble/hashes/sha2.js';

export const ITERATIONS_EMPREINTE = 600_000;
const TRANCHE = 20_000;

export function hexVersOctets(hex: string): Uint8Array {
  const octets = new Uint8Array(Math.floor(hex.length / 2));
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

export function octetsVersHex(octets: Uint8Array): string {
  return Array.from(octets, (b) => b.toString(16).padStart(2, '0')).join('');
}

/**
 * Empreinte (64 caractères hexadécimaux) du secret (octets UTF-8) avec le sel (octets du texte
 * hexadécimal). `surProgression` reçoit la part faite, de 0 à 1, toutes les 20 000 itérations.
 */
export function pbkdf2ParTranches(
  secret: string,
  selHex: string,
  iterations: number = ITERATIONS_EMPREINTE,
  surProgression?: (part: number) => void,
): string {
  if (!Number.isInteger(iterations) || iterations < 1) throw new RangeError('itérations invalides');
  const cle = new TextEncoder().encode(secret);
  const base = hmac.create(sha256, cle);
  const u = new Uint8Array(32);
  // U1 = HMAC(secret, sel || INT_32_BE(1))
  const premier = new Uint8Array([...hexVersOctets(selHex), 0, 0, 0, 1]);
  let travail = base.clone();
  travail.update(premier).digestInto(u);
  const t = Uint8Array.from(u);
  for (let fait = 1; fait < iterations; ) {
    const fin = Math.min(iterations, fait + TRANCHE);
    for (; fait < fin; fait++) {
      // Ui = HMAC(secret, Ui-1) ; l'état clé de HMAC est recopié, jamais recalculé.
      travail = base._cloneInto(travail);
      travail.update(u).digestInto(u);
      for (let i = 0; i < 32; i++) t[i]! ^= u[i]!;
    }
    surProgression?.(fait / iterations);
  }
  travail.destroy();
  base.destroy();
  surProgression?.(1);
  return octetsVersHex(t);
}

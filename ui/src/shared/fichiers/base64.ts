// Base64 de la RFC 4648, alphabet standard. L'encodage met le remplissage « = » ; le décodage
// suit la même règle que la commande de l'hôte : blancs ASCII ignorés partout, arrêt au premier
// « = », tout autre caractère hors alphabet refusé, bits d'un dernier groupe incomplet perdus.
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALEURS = new Map([...ALPHABET].map((c, i) => [c, i]));
const BLANCS = new Set([' ', '\t', '\n', '\f', '\r']);

export const MESSAGE_BASE64_INVALIDE = 'Caractère base64 invalide';

export function octetsVersBase64(octets: Uint8Array): string {
  const morceaux: string[] = [];
  let i = 0;
  for (; i + 2 < octets.length; i += 3) {
    const n = (octets[i]! << 16) | (octets[i + 1]! << 8) | octets[i + 2]!;
    morceaux.push(ALPHABET[n >> 18]! + ALPHABET[(n >> 12) & 63]! + ALPHABET[(n >> 6) & 63]! + ALPHABET[n & 63]!);
  }
  const reste = octets.length - i;
  if (reste === 1) {
    const n = octets[i]! << 16;
    morceaux.push(ALPHABET[n >> 18]! + ALPHABET[(n >> 12) & 63]! + '==');
  } else if (reste === 2) {
    const n = (octets[i]! << 16) | (octets[i + 1]! << 8);
    morceaux.push(ALPHABET[n >> 18]! + ALPHABET[(n >> 12) & 63]! + ALPHABET[(n >> 6) & 63]! + '=');
  }
  return morceaux.join('');
}

// Lève une Error portant MESSAGE_BASE64_INVALIDE sur un caractère hors alphabet.
export function base64VersOctets(texte: string): Uint8Array {
  const sortie = new Uint8Array(Math.floor((texte.length * 3) / 4) + 3);
  let taille = 0;
  let accumulateur = 0;
  let bits = 0;
  for (const c of texte) {
    if (c === '=') break;
    if (BLANCS.has(c)) continue;
    const v = VALEURS.get(c);
    if (v === undefined) throw new Error(MESSAGE_BASE64_INVALIDE);
    accumulateur = ((accumulateur << 6) | v) & 0xffffff;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      sortie[taille++] = (accumulateur >> bits) & 0xff;
    }
  }
  return sortie.slice(0, taille);
}

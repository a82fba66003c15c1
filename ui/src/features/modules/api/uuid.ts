// UUID version 4 tiré de crypto.getRandomValues : crypto.randomUUID manque hors contexte sûr
// (appareils des collaborateurs servis en http:// sur le réseau local).
export function uuidV4(aleatoire: (octets: Uint8Array) => void = (o) => crypto.getRandomValues(o)): string {
  const o = new Uint8Array(16);
  aleatoire(o);
  o[6] = (o[6]! & 0x0f) | 0x40;
  o[8] = (o[8]! & 0x3f) | 0x80;
  const h = Array.from(o, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

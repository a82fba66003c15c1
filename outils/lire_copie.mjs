// Lecteur indépendant d'une copie de sécurité (« .korvan-copie »), écrit d'après le format
// documenté seulement (core/sync/format_copie.h) avec node:crypto et node:zlib : il prouve
// qu'une copie s'ouvre sans le programme, avec la phrase.
//
//   node outils/lire_copie.mjs <copie> <phrase> <sortie.sqlite3>
//
// Sortie : le fichier SQLite déchiffré et décompressé ; code 1 et un message si la phrase ou
// le fichier ne conviennent pas.
import { createDecipheriv, pbkdf2Sync } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { brotliDecompressSync } from 'node:zlib';

const [copie, phrase, sortie] = process.argv.slice(2);
if (!copie || phrase === undefined || !sortie) {
  console.error('usage : lire_copie.mjs <copie> <phrase> <sortie>');
  process.exit(2);
}
const octets = readFileSync(copie);
const entete = octets.subarray(0, 48);
if (entete.subarray(0, 8).toString('latin1') !== 'KORVANCP') throw new Error('magie absente');
if (entete[8] !== 1 || entete[9] !== 1 || entete[10] !== 1) throw new Error('version ou algorithmes inconnus');
const iterations = entete.readUInt32BE(12);
const sel = entete.subarray(16, 32);
const iv = entete.subarray(32, 44);
const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), sel, iterations, 32, 'sha256');
const dechiffreur = createDecipheriv('aes-256-gcm', cle, iv);
dechiffreur.setAAD(entete);
dechiffreur.setAuthTag(octets.subarray(octets.length - 16));
try {
  const compresse = Buffer.concat([dechiffreur.update(octets.subarray(48, octets.length - 16)), dechiffreur.final()]);
  writeFileSync(sortie, brotliDecompressSync(compresse));
} catch {
  console.error('phrase incorrecte ou copie altérée');
  process.exit(1);
}

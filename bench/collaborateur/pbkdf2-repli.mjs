// Banc de l'empreinte de repli d'un appareil collaborateur (hors contexte sûr) : PBKDF2-HMAC-
// SHA-256, 600 000 itérations, 32 octets. Côte à côte, en une exécution : la boucle par tranches
// de l'interface (HMAC de @noble/hashes), pbkdf2 et pbkdf2Async de @noble/hashes, et OpenSSL
// (node:crypto) en référence. Le module TypeScript est empaqueté à la volée par rolldown.
//   node bench/collaborateur/pbkdf2-repli.mjs [repetitions]
import { pbkdf2Sync } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const racineUi = fileURLToPath(new URL('../../ui/', import.meta.url));
const exiger = createRequire(path.join(racineUi, 'package.json'));
const { rolldown } = await import(pathToFileURL(exiger.resolve('rolldown')).href);
const { pbkdf2, pbkdf2Async } = await import(pathToFileURL(exiger.resolve('@noble/hashes/pbkdf2.js')).href);
const { sha256 } = await import(pathToFileURL(exiger.resolve('@noble/hashes/sha2.js')).href);

const dossier = await mkdtemp(path.join(tmpdir(), 'banc-pbkdf2-'));
const paquet = await rolldown({
  input: path.join(racineUi, 'src/features/collaborateur/crypto/pbkdf2-tranches.ts'),
  cwd: racineUi,
});
await paquet.write({ dir: dossier, format: 'esm', entryFileNames: 'tranches.mjs' });
const { pbkdf2ParTranches, hexVersOctets } = await import(pathToFileURL(path.join(dossier, 'tranches.mjs')).href);
await rm(dossier, { recursive: true, force: true });

const N = 600_000;
const repetitions = Number(process.argv[2] ?? 3);
const sel = '00112233445566778899aabbccddeeff';
const secret = '246802';
const hex = (o) => Buffer.from(o).toString('hex');

const candidats = {
  'interface, par tranches (repli)': async () => pbkdf2ParTranches(secret, sel, N, () => {}),
  '@noble/hashes pbkdf2': async () => hex(pbkdf2(sha256, secret, hexVersOctets(sel), { c: N, dkLen: 32 })),
  '@noble/hashes pbkdf2Async': async () => hex(await pbkdf2Async(sha256, secret, hexVersOctets(sel), { c: N, dkLen: 32 })),
  'OpenSSL (node:crypto), référence': async () => pbkdf2Sync(secret, Buffer.from(sel, 'hex'), N, 32, 'sha256').toString('hex'),
};

const attendu = pbkdf2Sync(secret, Buffer.from(sel, 'hex'), N, 32, 'sha256').toString('hex');
console.log(`PBKDF2-HMAC-SHA-256, ${N} itérations, ${repetitions} répétitions, Node ${process.version}`);
for (const [nom, f] of Object.entries(candidats)) {
  const temps = [];
  for (let i = 0; i < repetitions; i++) {
    const debut = performance.now();
    const r = await f();
    temps.push(performance.now() - debut);
    if (r !== attendu) throw new Error(`${nom} : empreinte différente`);
  }
  temps.sort((a, b) => a - b);
  console.log(`${nom.padEnd(36)} médiane ${(temps[Math.floor(temps.length / 2)] / 1000).toFixed(2)} s  (min ${(temps[0] / 1000).toFixed(2)} s)`);
}

// Grilles de référence des codes QR, tirées d'un encodeur indépendant (paquet npm qrcode) :
// mode octets, correction L, masque 0, même version. Le cœur C++ doit produire les mêmes.
//   node outils/generer_vecteurs_qr.mjs            écrit core/accounts/vecteurs/qr.json
//   node outils/generer_vecteurs_qr.mjs --verifier échoue si le fichier n'est plus à jour
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(ici, '../ui/package.json'));
const QRCode = require('qrcode');
const cible = join(ici, '../core/accounts/vecteurs/qr.json');

// Mots de données (niveau L) des versions 1 à 8 : la plus petite qui contient n + 2.
const DONNEES = [19, 34, 55, 80, 108, 136, 156, 194];

const TEXTES = [
  '',
  'a',
  'x'.repeat(17),
  'x'.repeat(18),
  'http://192.168.1.20:47820/rejoindre-equipe?invite=K7P2QX',
  'Réception du bois — Pointe-Noire, été 2026 : 12 planches d’iroko',
  'y'.repeat(56),
  'https://example.invalid/' + 'z'.repeat(96),
  'é'.repeat(75),
  'q'.repeat(176),
  'w'.repeat(192),
];

export function grilles() {
  return TEXTES.map((texte) => {
    const octets = Buffer.from(texte, 'utf8');
    let version = DONNEES.findIndex((d) => d >= octets.length + 2) + 1;
    if (version === 0) version = 8;
    const coupe = octets.subarray(0, DONNEES[version - 1] - 2);
    const qr = QRCode.create([{ data: new Uint8Array(coupe), mode: 'byte' }], { errorCorrectionLevel: 'L', maskPattern: 0, version });
    const n = qr.modules.size;
    const rangees = [];
    for (let r = 0; r < n; r++) {
      let ligne = '';
      for (let c = 0; c < n; c++) ligne += qr.modules.get(r, c) ? '1' : '0';
      rangees.push(ligne);
    }
    return { texte, version: qr.version, rangees };
  });
}

const texte = `${JSON.stringify({ grilles: grilles() }, null, 1)}\n`;
if (process.argv.includes('--verifier')) {
  if (readFileSync(cible, 'utf8') !== texte) {
    console.error('core/accounts/vecteurs/qr.json n’est plus à jour : node outils/generer_vecteurs_qr.mjs');
    process.exit(1);
  }
} else if (import.meta.url === `file://${process.argv[1]}`) {
  writeFileSync(cible, texte);
}

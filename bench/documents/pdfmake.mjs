// Même tableau rendu par pdfmake (Node), mêmes polices Roboto, mêmes colonnes : la référence
// du banc. Affiche une ligne JSON : médiane des rendus (ms), pages, octets, mémoire de pointe.
//   node pdfmake.mjs demande.json [répétitions]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const PdfPrinter = require('pdfmake');

const ROBOTO = '/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF';
const printer = new PdfPrinter({
  Roboto: {
    normal: `${ROBOTO}/Roboto-Regular.ttf`,
    bold: `${ROBOTO}/Roboto-Medium.ttf`,
    italics: `${ROBOTO}/Roboto-Italic.ttf`,
    bolditalics: `${ROBOTO}/Roboto-MediumItalic.ttf`,
  },
});

const BLEU = '#1D3F91';

function definition(d) {
  const corps = [
    d.entetes.map((t) => ({ text: t, bold: true, color: '#FFFFFF', fillColor: BLEU, fontSize: 7.5 })),
    ...d.lignes.map((l, i) => l.map((t, j) => ({ text: t, alignment: d.alignements?.[j] ?? 'left', fontSize: 7.5, fillColor: i % 2 ? '#F5F7FB' : null }))),
  ];
  if (d.ligneTotaux) corps.push(d.ligneTotaux.map((t) => ({ text: t, bold: true, fontSize: 7.5, fillColor: '#E5E9F2' })));
  return {
    pageSize: 'A4',
    pageOrientation: d.orientation,
    pageMargins: [32, 40, 32, 40],
    defaultStyle: { font: 'Roboto' },
    footer: (page, pages) => ({ text: `A4 · Page ${page} sur ${pages}`, alignment: 'right', fontSize: 7, margin: [0, 10, 32, 0] }),
    content: [
      { columns: [{ text: [d.structure.nomOrganisme, ...d.structure.niveaux].join('\n'), bold: true, color: BLEU, fontSize: 10 },
                  { text: d.structure.mentionsDroite, alignment: 'right', fontSize: 8 }] },
      { text: d.titre.toUpperCase(), bold: true, alignment: 'center', fontSize: 13, color: BLEU, margin: [0, 14, 0, 10] },
      { table: { headerRows: 1, dontBreakRows: true, widths: d.entetes.map(() => '*'), body: corps } },
      { text: `Fait à ${d.structure.villeSignature}, le ${d.dateDocument}\n${d.structure.signataireFonction}\n\n\n${d.structure.signataireNom}`,
        alignment: 'right', fontSize: 9, margin: [0, 18, 0, 0], unbreakable: true },
    ],
  };
}

function rendre(d) {
  return new Promise((ok, echec) => {
    const doc = printer.createPdfKitDocument(definition(d));
    const morceaux = [];
    doc.on('data', (m) => morceaux.push(m));
    doc.on('end', () => ok(Buffer.concat(morceaux)));
    doc.on('error', echec);
    doc.end();
  });
}

const demande = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const repetitions = Number(process.argv[3] ?? 5);
const durees = [];
let pdf = Buffer.alloc(0);
for (let i = 0; i < repetitions; i++) {
  const debut = process.hrtime.bigint();
  pdf = await rendre(demande);
  durees.push(Number(process.hrtime.bigint() - debut) / 1e6);
}
durees.sort((a, b) => a - b);
const pages = (pdf.toString('latin1').match(/\/Type\s*\/Page[^s]/g) ?? []).length;
console.log(JSON.stringify({ moteur: 'pdfmake', ms: durees[Math.floor(durees.length / 2)], pages, octets: pdf.length, pointeMio: process.resourceUsage().maxRSS / 1024 }));

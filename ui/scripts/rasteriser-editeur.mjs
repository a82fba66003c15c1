// Rastérise une image SVG de l'éditeur (logo, signature, cachet) en PNG pour les titres PDF
// rendus par le cœur, appelé par CMake à la construction : node rasteriser-editeur.mjs
// <source.svg> <sortie.png> <zoom>. resvg, et non librsvg, parce que le cachet écrit le long
// d'un arc (textPath), que librsvg ne dessine pas.
import { readFileSync, writeFileSync } from 'node:fs';
import { Resvg } from '@resvg/resvg-js';

const [source, sortie, zoom] = process.argv.slice(2);
if (!source || !sortie || !(Number(zoom) > 0)) {
  console.error('usage : node rasteriser-editeur.mjs <source.svg> <sortie.png> <zoom>');
  process.exit(2);
}
const rendu = new Resvg(readFileSync(source), {
  fitTo: { mode: 'zoom', value: Number(zoom) },
  font: { loadSystemFonts: true, defaultFontFamily: 'DejaVu Sans' },
}).render();
writeFileSync(sortie, rendu.asPng());

// Produit core/commun/table_lettres_sans_accents.cpp : les caractères non ASCII qui deviennent une
// lettre a–z une fois passés par la règle « sans accents » de l'interface (décomposition NFD,
// marques U+0300–U+036F retirées, puis toLowerCase du moteur JavaScript).
//
//   node outils/generer_lettres_sans_accents.mjs            écrit le fichier
//   node outils/generer_lettres_sans_accents.mjs --verifier échoue si le fichier commité diffère
//
// Mesuré point de code par point de code sur le moteur : la table suit la version d'Unicode du
// Node qui la produit (notée en tête du fichier).
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const SORTIE = fileURLToPath(new URL('../core/commun/table_lettres_sans_accents.cpp', import.meta.url));
const MAX = 0x10ffff;
const hex = (c) => `0x${c.toString(16).toUpperCase()}`;
const sansAccents = (t) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();

function echec(message) {
  console.error(`generer_lettres_sans_accents : ${message}`);
  process.exit(1);
}

// Le cœur suppose : ASCII → minuscule ASCII ; U+0300–U+036F → rien ; tout autre caractère → une
// seule lettre a–z (la table) ou aucune lettre a–z. On le vérifie ici pour chaque point de code.
const paires = [];
for (let c = 0; c <= MAX; c++) {
  if (c >= 0xd800 && c <= 0xdfff) continue;
  const r = sansAccents(String.fromCodePoint(c));
  if (c < 0x80) {
    if (r !== String.fromCodePoint(c).toLowerCase()) echec(`${hex(c)} : ASCII changé`);
    continue;
  }
  if (c >= 0x300 && c <= 0x36f) {
    if (r !== '') echec(`${hex(c)} : marque gardée`);
    continue;
  }
  if (r === '') echec(`${hex(c)} : retiré hors des marques`);
  if (!/[a-z]/.test(r)) continue;
  if (!/^[a-z]$/.test(r)) echec(`${hex(c)} donne ${JSON.stringify(r)}`);
  paires.push([c, r]);
}

const lignes = (elements, parLigne) => {
  const sortie = [];
  for (let i = 0; i < elements.length; i += parLigne) sortie.push(`    ${elements.slice(i, i + parLigne).join(', ')},`);
  return sortie.join('\n');
};
const texte = `// Produit par outils/generer_lettres_sans_accents.mjs (Node ${process.versions.node}, Unicode ${process.versions.unicode}) :
// ne pas modifier à la main, relancer le générateur.
#include "core/commun/lettres_sans_accents.h"

namespace korvan::detail {

const LettreSansAccent kLettresSansAccents[] = {
${lignes(paires.map(([c, l]) => `{${hex(c)}, '${l}'}`), 6)}
};
const std::size_t kNombreLettresSansAccents = sizeof kLettresSansAccents / sizeof kLettresSansAccents[0];

}  // namespace korvan::detail
`;

if (process.argv.includes('--verifier')) {
  let actuel = '';
  try {
    actuel = readFileSync(SORTIE, 'utf8');
  } catch {
    echec(`${SORTIE} absent`);
  }
  const corps = (t) => t.split('\n').slice(2).join('\n');
  if (corps(actuel) !== corps(texte)) echec(`${SORTIE} n'est plus à jour`);
  console.log('table_lettres_sans_accents.cpp à jour');
} else {
  writeFileSync(SORTIE, texte);
  console.log(`${paires.length} caractères → ${SORTIE}`);
}

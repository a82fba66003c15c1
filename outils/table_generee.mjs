// Ce que partagent les générateurs des tables C++ du cœur (casse, lettres sans accents) : l'arrêt
// sur une supposition démentie, les lignes d'un tableau, l'en-tête qui nomme la version de Node
// et l'écriture du fichier, ou sa vérification (--verifier) contre celui qui est commité.
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

export const MAX_POINT_DE_CODE = 0x10ffff;

export const hex = (c) => `0x${c.toString(16).toUpperCase()}`;

export function arreter(outil, message) {
  console.error(`${outil} : ${message}`);
  process.exit(1);
}

// Les éléments d'un tableau C++, `parLigne` par ligne, indentés de quatre espaces.
export function lignes(elements, parLigne) {
  const sortie = [];
  for (let i = 0; i < elements.length; i += parLigne) sortie.push(`    ${elements.slice(i, i + parLigne).join(', ')},`);
  return sortie.join('\n');
}

// Le fichier produit : deux lignes d'en-tête (version de Node et d'Unicode), puis le corps.
export function texteGenere(outil, corps) {
  return `// Produit par outils/${outil}.mjs (Node ${process.versions.node}, Unicode ${process.versions.unicode}) :
// ne pas modifier à la main, relancer le générateur.
${corps}`;
}

export function ecrireOuVerifier(outil, sortie, texte, resume) {
  if (process.argv.includes('--verifier')) {
    let actuel = '';
    try {
      actuel = readFileSync(sortie, 'utf8');
    } catch {
      arreter(outil, `${sortie} absent`);
    }
    // L'en-tête nomme la version de Node : seules les tables comptent.
    const corps = (t) => t.split('\n').slice(2).join('\n');
    if (corps(actuel) !== corps(texte)) arreter(outil, `${sortie} n'est plus à jour`);
    console.log(`${basename(sortie)} à jour`);
  } else {
    writeFileSync(sortie, texte);
    console.log(`${resume} → ${sortie}`);
  }
}

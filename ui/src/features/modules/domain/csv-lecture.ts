// Lecture d'un texte CSV en lignes de cellules : séparateur « ; » ou « , », guillemets doublés,
// cellules rognées, lignes vides ignorées.
//
// Une valeur entre guillemets ouverte en début de cellule peut contenir des sauts de ligne
// (RFC 4180) : l'export écrit ainsi les observations sur plusieurs lignes, et elles doivent
// revenir entières. Un guillemet au milieu d'une cellule (« 5" pouces ») ne traverse pas la fin
// de ligne, et une valeur ouverte jamais refermée avant la fin du fichier est relue ligne à
// ligne : un fichier sans valeur multiligne se lit exactement comme ligne par ligne.

/** « ; » quand la première ligne non vide en contient un, « , » sinon. */
export function choisirSeparateur(texte: string): ';' | ',' {
  const premiere = texte.split('\n').find((l) => l.trim() !== '') ?? '';
  return premiere.includes(';') ? ';' : ',';
}

interface Enregistrement {
  readonly cellules: string[];
  // Texte de l'enregistrement sans sa fin de ligne : sert à reconnaître une ligne vide.
  readonly brut: string;
  // Position qui suit la fin de ligne.
  readonly suite: number;
  // Vrai quand une valeur multiligne est restée ouverte jusqu'à la fin du texte.
  readonly ouvert: boolean;
}

function finDeLigne(texte: string, i: number): number {
  if (texte[i] === '\n') return 1;
  if (texte[i] === '\r' && texte[i + 1] === '\n') return 2;
  return 0;
}

function lireEnregistrement(texte: string, debut: number, separateur: string, multiligne: boolean): Enregistrement {
  const cellules: string[] = [];
  let cellule = '';
  let guillemets = false;
  let traversant = false;
  let i = debut;
  while (i < texte.length) {
    const c = texte[i] as string;
    const fin = finDeLigne(texte, i);
    if (guillemets) {
      if (c === '"') {
        if (texte[i + 1] === '"') {
          cellule += '"';
          i += 2;
        } else {
          guillemets = false;
          i += 1;
        }
        continue;
      }
      if (fin > 0 && !(multiligne && traversant)) break;
      cellule += c;
      i += 1;
      continue;
    }
    if (fin > 0) break;
    if (c === '"') {
      guillemets = true;
      traversant = cellule.trim() === '';
    } else if (c === separateur) {
      cellules.push(cellule.trim());
      cellule = '';
    } else {
      cellule += c;
    }
    i += 1;
  }
  cellules.push(cellule.trim());
  return {
    cellules,
    brut: texte.slice(debut, i),
    suite: i + finDeLigne(texte, i),
    ouvert: guillemets && traversant && multiligne && i >= texte.length,
  };
}

/**
 * Lignes de cellules du texte (sans marque d'ordre d'octets initiale), les lignes vides ou
 * faites de blancs retirées. Chaque cellule est rognée ; deux guillemets dans une valeur entre
 * guillemets en donnent un.
 */
export function lireLignesCsv(texte: string, separateur: string): string[][] {
  const lignes: string[][] = [];
  let position = 0;
  while (position < texte.length) {
    let enregistrement = lireEnregistrement(texte, position, separateur, true);
    if (enregistrement.ouvert) enregistrement = lireEnregistrement(texte, position, separateur, false);
    if (enregistrement.brut.trim() !== '') lignes.push(enregistrement.cellules);
    position = enregistrement.suite;
  }
  return lignes;
}

import { describe, expect, it } from 'vitest';
import { choisirSeparateur, lireLignesCsv } from '@/features/modules/domain/csv-lecture';

// La lecture ligne par ligne d'origine : découpe aux LF (CR précédent compris), lignes vides
// retirées, puis découpe des cellules ligne par ligne. Elle sert de référence pour tout fichier
// sans valeur multiligne.
function lectureLigneParLigne(texte: string, separateur: string): string[][] {
  return texte
    .split(/\r?\n/)
    .filter((l) => l.trim() !== '')
    .map((ligne) => {
      const cellules: string[] = [];
      let cellule = '';
      let guillemets = false;
      for (let i = 0; i < ligne.length; i++) {
        const c = ligne[i] as string;
        if (guillemets) {
          if (c === '"' && ligne[i + 1] === '"') {
            cellule += '"';
            i++;
          } else if (c === '"') guillemets = false;
          else cellule += c;
        } else if (c === '"') guillemets = true;
        else if (c === separateur) {
          cellules.push(cellule.trim());
          cellule = '';
        } else cellule += c;
      }
      cellules.push(cellule.trim());
      return cellules;
    });
}

describe('choisirSeparateur', () => {
  it.each([
    ['a;b\n1,2', ';'],
    ['a,b\n1;2', ','],
    ['\n  \r\na;b', ';'],
    ['a', ','],
    ['', ','],
  ])('%j → %s', (texte, attendu) => {
    expect(choisirSeparateur(texte)).toBe(attendu);
  });
});

describe('fichiers sans valeur multiligne : lus comme ligne par ligne', () => {
  it.each([
    ['simple', 'a;b;c\r\n1;2;3\r\n4;5;6'],
    ['LF seuls et lignes vides', 'a;b\n\n1;2\n   \n\t\n3;4\n'],
    ['guillemets doublés et séparateur cité', 'a;b\r\n"x;y";"il dit ""oui"""\r\n'],
    ['cellules rognées', ' a ; b \r\n  1 ;2  '],
    ['guillemet au milieu d’une cellule, sans fermeture', 'a;b\r\n5" pouces;x\r\nsuite;y'],
    ['guillemet au milieu qui se ferme plus loin', 'a;b\r\nab"c;d"e;f\r\n2;3'],
    ['guillemet ouvrant jamais refermé', 'a;b\r\n"ouvert;x\r\n1;2\r\n3;4'],
    ['guillemet ouvrant en fin de fichier', 'a;b\r\n1;"'],
    ['CR isolé gardé dans la cellule', 'a;b\r1;2\r\n3;4\r'],
    ['virgule comme séparateur', 'a,b\n"1,5",2\n'],
    ['lignes courtes et longues', 'a;b;c\r\n1\r\n1;2;3;4\r\n;\r\n'],
    ['guillemets vides', 'a;b\r\n"";""""\r\n'],
  ])('%s', (_nom, texte) => {
    const separateur = choisirSeparateur(texte);
    expect(lireLignesCsv(texte, separateur)).toEqual(lectureLigneParLigne(texte, separateur));
  });
});

describe('valeurs multilignes entre guillemets', () => {
  it.each([
    ['LF', 'a;b\r\n1;"ligne 1\nligne 2"\r\n2;x', [['a', 'b'], ['1', 'ligne 1\nligne 2'], ['2', 'x']]],
    ['CR LF et ligne vide intérieure', 'a;b\r\n1;"l1\r\n\r\nl3"\r\n', [['a', 'b'], ['1', 'l1\r\n\r\nl3']]],
    ['guillemets doublés à travers les lignes', 'a;b\r\n"x ""1""\r\ny ""2""";z', [['a', 'b'], ['x "1"\r\ny "2"', 'z']]],
    ['séparateur dans la valeur multiligne', 'a;b\r\n"p;q\r\nr";s', [['a', 'b'], ['p;q\r\nr', 's']]],
    ['espaces avant le guillemet ouvrant', 'a;b\r\n1; "x\ny"', [['a', 'b'], ['1', 'x\ny']]],
    ['en-tête multiligne', '"a\nb";c\r\n1;2', [['a\nb', 'c'], ['1', '2']]],
  ])('%s', (_nom, texte, attendu) => {
    expect(lireLignesCsv(texte, ';')).toEqual(attendu);
  });

  it('une valeur ouverte plus loin refermée traverse les lignes intermédiaires', () => {
    expect(lireLignesCsv('a;b\r\n"x\r\n1;2\r\ny";z\r\n3;4', ';')).toEqual([['a', 'b'], ['x\r\n1;2\r\ny', 'z'], ['3', '4']]);
  });
});

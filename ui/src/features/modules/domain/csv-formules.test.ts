import { describe, expect, it } from 'vitest';
import { neutraliserFormule, retirerNeutralisation } from '@/features/modules/domain/csv-formules';

describe('formules dans les cellules', () => {
  it.each([
    ["=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"],
    ['@SUM(1+1)', "'@SUM(1+1)"],
    ['-2+3+cmd', "'-2+3+cmd"],
    ['+2+3', "'+2+3"],
    ['=HYPERLINK("http://x","clic")', `'=HYPERLINK("http://x","clic")`],
    ['\t=1', "'\t=1"],
    ['\r=1', "'\r=1"],
    ["'=1", "''=1"],
    ["''@x", "'''@x"],
  ])('%j est neutralisé', (texte, attendu) => {
    expect(neutraliserFormule(texte)).toBe(attendu);
  });

  it.each(['-1500', '-1 500,75', '+3', '-2.5e-7', '+242 06 123 45 67', '12/12/2026', "l'atelier", "'bonjour", 'a=b', ''])(
    '%j reste tel quel',
    (texte) => {
      expect(neutraliserFormule(texte)).toBe(texte);
    },
  );

  it.each(["=cmd|' /C calc'!A0", '@SUM(1+1)', '-2+3', "'=1", "''-x", "'bonjour", '-1500', '+242 06 12', '\tx', "'"])(
    'aller-retour exact : %j',
    (texte) => {
      expect(retirerNeutralisation(neutraliserFormule(texte))).toBe(texte);
    },
  );
});

import { describe, expect, it } from 'vitest';
import { ecrireReglagesFormulaire, lireReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import { stockageMemoire } from '@/shared/stockage/stockage';

const json = (v: unknown) => JSON.stringify(v);
const B = 'korvan-form-affichage';
const T = 'korvan-form-affichage-android';

describe('lireReglagesFormulaire', () => {
  it.each([
    ['rien, bureau', {}, false, null, [44, 8]],
    ['rien, téléphone', {}, true, null, [40, 2]],
    ['valeurs gardées', { [B]: json({ hauteurChampPx: 50, espacementLibellePx: 12 }) }, false, null, [50, 12]],
    ['bornées', { [B]: json({ hauteurChampPx: 90, espacementLibellePx: 1 }) }, false, null, [56, 2]],
    ['bornées en bas', { [B]: json({ hauteurChampPx: 12, espacementLibellePx: 40 }) }, false, null, [40, 16]],
    ['zéro et absent : défauts', { [B]: json({ hauteurChampPx: 0 }) }, false, null, [44, 8]],
    ['texte au lieu de nombre : défaut', { [T]: json({ hauteurChampPx: '50', espacementLibellePx: 6 }) }, true, null, [40, 6]],
    ['JSON illisible', { [B]: '{pas du json' }, false, null, [44, 8]],
    ['JSON non objet', { [B]: '[1,2]' }, true, null, [40, 2]],
    ['clé du compte d’abord', { [B]: json({ hauteurChampPx: 50, espacementLibellePx: 10 }), [`${B}-c1`]: json({ hauteurChampPx: 48, espacementLibellePx: 4 }) }, false, 'c1', [48, 4]],
    ['sans clé du compte : clé sans suffixe', { [B]: json({ hauteurChampPx: 50, espacementLibellePx: 10 }) }, false, 'c1', [50, 10]],
    ['chaque disposition sa clé', { [B]: json({ hauteurChampPx: 50, espacementLibellePx: 10 }) }, true, null, [40, 2]],
    ['téléphone, 44/8 personnalisé : gardé', { [T]: json({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }) }, true, null, [44, 8]],
    ['bureau, 44/8 : gardé', { [B]: json({ hauteurChampPx: 44, espacementLibellePx: 8 }) }, false, null, [44, 8]],
  ] as const)('%s', (_cas, initial, telephone, compte, [hauteur, espacement]) => {
    expect(lireReglagesFormulaire(stockageMemoire({ ...initial }), telephone, compte)).toEqual({
      hauteurChampPx: hauteur,
      espacementLibellePx: espacement,
    });
  });

  it('téléphone, 44/8 non personnalisé : 40/2, réécrit sous les deux clés', () => {
    const stockage = stockageMemoire({ [`${T}-c1`]: json({ hauteurChampPx: 44, espacementLibellePx: 8, versionSchema: 2 }) });
    expect(lireReglagesFormulaire(stockage, true, 'c1')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    const attendu = { hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 };
    expect(JSON.parse(stockage.contenu.get(T)!)).toEqual(attendu);
    expect(JSON.parse(stockage.contenu.get(`${T}-c1`)!)).toEqual(attendu);
  });

  it('stockage en panne : défauts de la disposition', () => {
    expect(lireReglagesFormulaire(stockageMemoire({}, true), true, 'c1')).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });
});

describe('ecrireReglagesFormulaire', () => {
  it('borne, écrit sous les deux clés et garde le drapeau déjà stocké', () => {
    const stockage = stockageMemoire({ [`${B}-c1`]: json({ hauteurChampPx: 50, espacementLibellePx: 9, personnaliseParUtilisateur: true }) });
    expect(ecrireReglagesFormulaire(stockage, false, { hauteurChampPx: 70, espacementLibellePx: 10 }, 'c1')).toEqual({
      hauteurChampPx: 56,
      espacementLibellePx: 10,
    });
    const attendu = { hauteurChampPx: 56, espacementLibellePx: 10, personnaliseParUtilisateur: true, versionSchema: 2 };
    expect(JSON.parse(stockage.contenu.get(B)!)).toEqual(attendu);
    expect(JSON.parse(stockage.contenu.get(`${B}-c1`)!)).toEqual(attendu);
  });

  it('sans compte ni drapeau : une clé, drapeau faux', () => {
    const stockage = stockageMemoire();
    ecrireReglagesFormulaire(stockage, true, { hauteurChampPx: 42, espacementLibellePx: 3 });
    expect([...stockage.contenu.keys()]).toEqual([T]);
    expect(JSON.parse(stockage.contenu.get(T)!)).toEqual({ hauteurChampPx: 42, espacementLibellePx: 3, personnaliseParUtilisateur: false, versionSchema: 2 });
  });
});

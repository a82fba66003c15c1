// Parcours : saisie des nombres au clavier et alignement des rangées du formulaire de commande.
// Entrer par Tab dans un montant déjà rempli doit remplacer la valeur, pas s'y ajouter ; un clic
// place le curseur. Les saisies d'une rangée commencent à la même hauteur et l'étoile des champs
// obligatoires ne passe jamais seule à la ligne.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { TAILLES } from '@e2e/outils/parcours';
import {
  BUREAU,
  capturer,
  creerProprietaire,
  lignes,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  poserFiches,
  type Banc,
} from '@e2e/modules/outils-modules';

const COMMANDE = {
  numero_commande: 'COM-2026-0201',
  date_commande: '02/03/2026',
  date_livraison: '20/03/2026',
  nom_client: 'Famille Okemba',
  ouvrage_bois: 'Lit bois massif (2 ou 3 places)',
  essence_bois: 'Iroko massif',
  quantite: 1,
  prix_unitaire: 85000,
  montant_total: 85000,
  montant_verse: 5000,
  reste_a_payer: 80000,
  mode_paiement: 'Espèces',
  statut: 'Devis validé / Débit bois',
};

async function ouvrirEdition(page: Page): Promise<void> {
  await ouvrirModule(page, 'module1');
  await ouvrirFicheLigne(page, lignes(page, 'module1').first());
  await page.getByTestId('modifier-fiche-module1').click();
  await page.getByTestId('bouton-enregistrer').waitFor();
}

async function selection(page: Page, testId: string): Promise<{ debut: number | null; fin: number | null; longueur: number }> {
  return page.getByTestId(testId).evaluate((e) => {
    const saisie = e as HTMLInputElement;
    return { debut: saisie.selectionStart, fin: saisie.selectionEnd, longueur: saisie.value.length };
  });
}

describe('saisie des montants au clavier', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    await creerProprietaire(banc);
    await poserFiches(banc, 'commandes_menuiserie', [COMMANDE]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('Tab dans un montant rempli sélectionne tout : la frappe remplace la valeur', async () => {
    const { page } = banc;
    await ouvrirEdition(page);
    expect(await page.getByTestId('champ-montant_verse').inputValue()).toBe('5 000');

    // Nombre entier : on arrive depuis la liste déroulante qui le précède.
    await page.getByTestId('champ-essence_bois').focus();
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('champ-quantite');
    expect(await selection(page, 'champ-quantite')).toEqual({ debut: 0, fin: 1, longueur: 1 });
    await page.keyboard.type('2');

    await page.keyboard.press('Tab');
    expect(await selection(page, 'champ-prix_unitaire')).toEqual({ debut: 0, fin: 5, longueur: 5 });
    await page.keyboard.type('90000');
    expect(await page.getByTestId('champ-montant_total').inputValue()).toBe('180 000 FCFA');

    // Le total calculé est hors de l'ordre du clavier : Tab mène au montant versé.
    await page.keyboard.press('Tab');
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('champ-montant_verse');
    expect(await selection(page, 'champ-montant_verse')).toEqual({ debut: 0, fin: 4, longueur: 4 });
    await page.keyboard.type('9000');
    expect(await page.getByTestId('champ-montant_verse').inputValue()).toBe('9000');
    expect(await page.getByTestId('champ-reste_a_payer').inputValue()).toBe('171 000 FCFA');

    // Retour en arrière au clavier : même règle.
    await page.keyboard.press('Shift+Tab');
    expect(await selection(page, 'champ-prix_unitaire')).toEqual({ debut: 0, fin: 5, longueur: 5 });
    await page.keyboard.press('Tab');
    expect(await page.getByTestId('champ-montant_verse').inputValue()).toBe('9000');
    await page.keyboard.press('Tab');
    expect(await page.getByTestId('champ-montant_verse').inputValue()).toBe('9 000');

    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId('liste-module1').waitFor();
    await ouvrirFicheLigne(page, lignes(page, 'module1').first());
    const fiche = (await page.getByTestId('fiche-module1').textContent()) ?? '';
    expect(fiche).toContain('9 000 FCFA');
    expect(fiche).toContain('171 000 FCFA');
    expect(fiche).not.toContain('50 009 000');
    await page.getByTestId('btn-fermer-vue-module').click();
    await page.getByTestId('liste-module1').waitFor();
  });

  it('un clic au milieu d’un montant place le curseur sans tout sélectionner', async () => {
    const { page } = banc;
    await ouvrirEdition(page);
    const champ = page.getByTestId('champ-prix_unitaire');
    expect(await champ.inputValue()).toBe('90 000');
    const boite = await champ.boundingBox();
    if (!boite) throw new Error('champ prix_unitaire invisible');
    // Le texte est aligné à gauche : quelques pixels après le rembourrage tombent dans les chiffres.
    await page.mouse.click(boite.x + 26, boite.y + boite.height / 2);
    const s = await selection(page, 'champ-prix_unitaire');
    expect(s.longueur).toBe(5);
    expect(s.debut).toBe(s.fin);
    expect(s.debut).toBeGreaterThan(0);
    expect(s.debut).toBeLessThan(5);

    // Puis Tab depuis ce champ cliqué : le suivant est de nouveau entièrement sélectionné.
    await page.keyboard.press('Tab');
    expect(await selection(page, 'champ-montant_verse')).toEqual({ debut: 0, fin: 4, longueur: 4 });
    await page.getByTestId('btn-fermer-vue-module').click();
    await page.getByTestId('liste-module1').waitFor();
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});

// Étoile isolée : le dernier caractère du libellé ne commence pas la même ligne que le mot qui
// le précède. Renvoie les libellés fautifs.
async function etoilesIsolees(page: Page): Promise<string[]> {
  return page.locator('.formulaire-module label').evaluateAll((libelles) => {
    const fautifs: string[] = [];
    for (const l of libelles) {
      const texte = l.textContent ?? '';
      if (!texte.trimEnd().endsWith('*')) continue;
      const marcheur = document.createTreeWalker(l, NodeFilter.SHOW_TEXT);
      const noeuds: Text[] = [];
      while (marcheur.nextNode()) noeuds.push(marcheur.currentNode as Text);
      // Positions (nœud, décalage) des caractères visibles, pour mesurer l'étoile et la lettre d'avant.
      const caracteres: [Text, number][] = [];
      for (const n of noeuds) for (let i = 0; i < n.data.length; i++) if ((n.data[i] ?? '').trim() !== '') caracteres.push([n, i]);
      const haut = (c: [Text, number]) => {
        const r = document.createRange();
        r.setStart(c[0], c[1]);
        r.setEnd(c[0], c[1] + 1);
        return r.getBoundingClientRect().top;
      };
      const etoile = caracteres[caracteres.length - 1];
      const avant = caracteres[caracteres.length - 2];
      if (!etoile || !avant || Math.abs(haut(etoile) - haut(avant)) > 2) fautifs.push(texte);
    }
    return fautifs;
  });
}

// Hauteur de chaque saisie, par rangée du formulaire large.
async function hautsParRangee(page: Page): Promise<{ cles: string[]; hauts: number[] }[]> {
  return page.locator('.rangee-formulaire').evaluateAll((rangees) =>
    rangees.map((r) => {
      const saisies = Array.from(r.querySelectorAll<HTMLElement>('[data-testid^="champ-"]'));
      return {
        cles: saisies.map((s) => s.dataset.testid ?? ''),
        hauts: saisies.map((s) => Math.round(s.getBoundingClientRect().top)),
      };
    }),
  );
}

describe.each([
  ['1280', BUREAU],
  ['800', { width: 800, height: 900 }],
  ['360', TAILLES.etroit],
] as const)('alignement du formulaire de commande (%s px)', (largeur, fenetre) => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(fenetre);
    await creerProprietaire(banc);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('garde l’étoile avec son dernier mot et aligne les saisies d’une rangée', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module1');
    await page.getByTestId('ajouter-module1').click();
    await page.getByTestId('bouton-enregistrer').waitFor();
    await capturer(page, `formulaire-commande-${largeur}`);

    expect(await etoilesIsolees(page)).toEqual([]);
    const rangees = await hautsParRangee(page);
    if (fenetre.width >= 768) {
      expect(rangees.length).toBeGreaterThan(3);
      for (const { cles, hauts } of rangees) expect({ cles, hauts: new Set(hauts).size }).toEqual({ cles, hauts: 1 });
    }
    // Sur téléphone, les paires d'une même ligne commencent aussi ensemble.
    const paires = await page.locator('.rangee-tel--paire').evaluateAll((ls) =>
      ls.map((l) => new Set(Array.from(l.querySelectorAll('[data-testid^="champ-"]')).map((s) => Math.round(s.getBoundingClientRect().top))).size),
    );
    for (const n of paires) expect(n).toBe(1);
    expect(banc.erreurs).toEqual([]);
  });
});

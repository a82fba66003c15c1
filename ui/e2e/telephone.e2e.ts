// Parcours : à 360 px de large, la disposition téléphone : barre du bas, tiroir « Plus »,
// tiroir des modules, titre de l'en-tête sur une ligne, barre latérale absente.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { TAILLES, creerProprietaire, estVisible, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur('jeton-e2e-telephone-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

describe('disposition téléphone à 360 px', () => {
  it('barre du bas, tiroirs et retour', async () => {
    const page = await ouvrirOnglet(navigateur, serveur, TAILLES.etroit);
    const erreurs = releverErreurs(page);
    await creerProprietaire(page);

    await expect(page.evaluate(() => document.documentElement.classList.contains('korvan-apk-phone'))).resolves.toBe(true);
    const barre = page.getByTestId('barre-navigation-bas');
    expect(await barre.isVisible()).toBe(true);
    await expect(barre.getAttribute('aria-label')).resolves.toBe('Navigation mobile');
    await expect(barre.locator('button').allTextContents()).resolves.toEqual(['Commandes & Devis', 'Modèles & Tarifs', 'Stocks Bois', 'Plus']);
    expect(await page.locator('.barre-laterale').isVisible()).toBe(false);
    expect(await estVisible(page, 'bouton-theme')).toBe(false);
    expect(await estVisible(page, 'btn-retour-header')).toBe(false);

    // Le titre tient sur une ligne, sans déborder.
    const titre = page.getByTestId('titre-app-header');
    const mesure = await titre.evaluate((e) => ({ texte: e.scrollWidth, boite: e.clientWidth, taille: parseFloat(getComputedStyle(e).fontSize) }));
    expect(mesure.texte).toBeLessThanOrEqual(mesure.boite + 0.5);
    expect(mesure.taille).toBeGreaterThanOrEqual(10);
    expect(mesure.taille).toBeLessThanOrEqual(16.5);

    // « Plus » : quatrième et cinquième modules, outils, thème et verrou.
    await page.getByTestId('btn-nav-plus').click();
    const plus = page.getByTestId('drawer-plus');
    await plus.waitFor();
    await expect(plus.getAttribute('aria-label')).resolves.toBe('Menu Plus');
    await expect(plus.locator('h2').allTextContents()).resolves.toEqual(['Autres modules', 'Administration & Outils', 'Affichage & Session']);
    await page.getByTestId('plus-module4').click();
    await expect(plus.count()).resolves.toBe(0);
    await expect(page.getByTestId('bas-module1').getAttribute('aria-current')).resolves.toBeNull();

    // Le menu principal ferme « Plus », et inversement.
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-modules').waitFor();
    await expect(page.getByTestId('drawer-plus').count()).resolves.toBe(0);
    await page.getByTestId('drawer-apropos').click();
    await page.getByTestId('ecran-apropos').waitFor();
    // Écran à barre contextuelle : pas de barre du bas.
    await expect(page.getByTestId('barre-navigation-bas').count()).resolves.toBe(0);
    await expect(texte(page.getByTestId('barre-contextuelle-ecran').locator('.barre-contextuelle__titre'))).resolves.toBe('À propos');

    // Retour : le module 4, puis l'accueil.
    await page.getByTestId('btn-retour-contextuel').click();
    await expect(page.getByTestId('ecran-apropos').count()).resolves.toBe(0);
    await page.getByTestId('barre-navigation-bas').waitFor();
    await page.evaluate(() => window.dispatchEvent(new Event('korvan-back')));
    await page.getByTestId('accueil').waitFor();

    // Le clavier à l'écran cache la barre du bas : un champ texte prend le focus.
    await page.getByTestId('bas-module1').click();
    await page.evaluate(() => {
      const champ = document.createElement('input');
      champ.id = 'champ-essai';
      document.body.append(champ);
      champ.focus();
    });
    await expect(page.evaluate(() => document.documentElement.classList.contains('korvan-kb-open'))).resolves.toBe(true);
    expect(await page.getByTestId('barre-navigation-bas').isVisible()).toBe(false);
    await page.evaluate(() => document.getElementById('champ-essai')?.remove());
    await page.waitForFunction(() => !document.documentElement.classList.contains('korvan-kb-open'));

    // Passage au bureau : plus de disposition téléphone.
    await page.setViewportSize(TAILLES.bureau);
    await page.waitForFunction(() => !document.documentElement.classList.contains('korvan-apk-phone'));
    expect(await page.locator('.barre-laterale').isVisible()).toBe(true);
    expect(erreurs).toEqual([]);
    await page.close();
  });
});

// Parcours : le thème sombre choisi dans l'en-tête survit au rechargement, et appartient au
// compte qui l'a choisi.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, type Navigateur } from '@e2e/outils/navigateur';
import { creerProprietaire, ouvrirOnglet } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur('jeton-e2e-theme-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

const theme = (page: import('playwright-core').Page) => page.evaluate(() => document.documentElement.dataset.theme);

describe('thème', () => {
  it('sombre, puis rechargement : toujours sombre, session gardée', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await creerProprietaire(page);
    await expect(theme(page)).resolves.toBe('clair');
    const bouton = page.getByTestId('bouton-theme');
    await expect(bouton.getAttribute('aria-label')).resolves.toBe('Changer de thème');
    await expect(bouton.locator('[data-icone]').getAttribute('data-icone')).resolves.toBe('mode-sombre');
    await bouton.click();
    await expect(theme(page)).resolves.toBe('sombre');
    await expect(bouton.locator('[data-icone]').getAttribute('data-icone')).resolves.toBe('mode-clair');
    const id = await page.evaluate(() => sessionStorage.getItem('korvan-session-uid'));
    await expect(page.evaluate((i) => [localStorage.getItem('korvan-theme'), localStorage.getItem(`korvan-theme-${i}`)], id)).resolves.toEqual([
      'sombre',
      'sombre',
    ]);
    const fond = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);

    await page.reload();
    await page.getByTestId('accueil').waitFor();
    await expect(theme(page)).resolves.toBe('sombre');
    await expect(page.evaluate(() => getComputedStyle(document.body).backgroundColor)).resolves.toBe(fond);

    // Le tiroir bascule aussi le thème, et se ferme.
    await page.setViewportSize({ width: 800, height: 800 });
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-theme').click();
    await expect(page.getByTestId('drawer-modules').count()).resolves.toBe(0);
    await expect(theme(page)).resolves.toBe('clair');
    await page.close();
  });
});

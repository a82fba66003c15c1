// Captures d'écran de revue (création du Propriétaire, déverrouillage, accueil, journal, aide,
// à propos) en 1280 × 800 et 390 × 844, écrites dans e2e/captures/ (hors dépôt). Chaque écran
// est aussi contrôlé : aucun texte ne déborde de sa boîte.
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, type Navigateur } from '@e2e/outils/navigateur';
import { PATRON, TAILLES, attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, type Taille } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const DOSSIER = fileURLToPath(new URL('./captures/', import.meta.url));
let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  await mkdir(DOSSIER, { recursive: true });
  serveur = await lancerServeur('jeton-e2e-captures-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

// Éléments dont le texte dépasse horizontalement (texte coupé ou qui chevauche un voisin).
async function debordements(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const fautifs: string[] = [];
    for (const el of Array.from(document.querySelectorAll<HTMLElement>('#root *'))) {
      const style = getComputedStyle(el);
      if (style.display === 'none' || style.visibility === 'hidden' || el.closest('.tableau-defilant, .onglets')) continue;
      // Les textes réservés aux lecteurs d'écran (boîte de 1 px) ne comptent pas.
      if (el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 1 && style.overflowX !== 'auto') {
        fautifs.push(`${el.tagName.toLowerCase()}.${el.className} « ${(el.textContent ?? '').slice(0, 40)} »`);
      }
    }
    if (document.documentElement.scrollWidth > window.innerWidth + 1) fautifs.push('page plus large que la fenêtre');
    return fautifs;
  });
}

async function capturer(page: Page, nom: string, taille: Taille) {
  await page.setViewportSize(taille);
  await page.evaluate(() => document.fonts.ready);
  await page.screenshot({ path: `${DOSSIER}${nom}-${taille.width}x${taille.height}.png`, fullPage: true });
  expect(await debordements(page), `${nom} ${taille.width}`).toEqual([]);
}

const tailles = [TAILLES.bureau, TAILLES.telephone];

describe('captures de revue', () => {
  it('création, accueil, journal, aide, à propos, déverrouillage', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await page.getByTestId('ecran-creation-proprietaire').waitFor();
    for (const t of tailles) await capturer(page, 'creation-proprietaire', t);
    await page.getByText('Configurer ma structure').click();
    await page.getByLabel('Nom de votre structure').fill('Menuiserie Ébène & Fils du Plateau des 15 ans');
    await page.getByLabel('Nom complet du signataire').fill('Aurore Nganga');
    await page.getByText('Précédent').click();
    for (const t of tailles) await capturer(page, 'creation-proprietaire-etape1', t);
    await page.getByTestId('bouton-creer-proprietaire').click();
    await page.getByRole('alert').waitFor();
    await creerProprietaire(page, PATRON);
    for (const t of tailles) await capturer(page, 'accueil-vide', t);
    await page.getByTestId('charger-exemples-accueil').click();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');
    for (const t of tailles) await capturer(page, 'accueil', t);

    await page.setViewportSize(TAILLES.bureau);
    await page.getByTestId('nav-journal').click();
    await page.locator('.tableau-journal tbody tr').first().waitFor();
    await page.getByTestId('btn-verifier-journal').click();
    await page.getByTestId('resultat-journal').waitFor();
    for (const t of tailles) await capturer(page, 'journal', t);

    await page.setViewportSize(TAILLES.bureau);
    await page.getByTestId('nav-aide').click();
    await page.getByTestId('onglet-aide-module1').click();
    for (const t of tailles) await capturer(page, 'aide', t);
    await page.setViewportSize(TAILLES.bureau);
    await page.getByTestId('nav-apropos').click();
    await page.getByTestId('ecran-apropos').waitFor();
    await page.waitForFunction(() => Array.from(document.images).every((i) => i.complete && i.naturalWidth > 0));
    for (const t of tailles) await capturer(page, 'apropos', t);

    // Les tiroirs, depuis l'accueil (seul écran de la capture à barre du bas).
    await page.getByTestId('btn-accueil-contextuel').click();
    await page.setViewportSize(TAILLES.telephone);
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('drawer-plus').waitFor();
    await capturer(page, 'tiroir-plus', TAILLES.telephone);
    await page.getByTestId('bouton-menu-mobile').click();
    await capturer(page, 'tiroir-modules', TAILLES.telephone);
    await page.getByTestId('drawer-verrouiller').click();
    await page.getByTestId('ecran-connexion').waitFor();
    await deverrouiller(page, 'Patron', '000000');
    await page.getByRole('alert').waitFor();
    for (const t of tailles) await capturer(page, 'deverrouillage', t);

    await page.setViewportSize({ width: 800, height: 800 });
    await deverrouiller(page, 'Patron', PATRON.pin);
    await page.getByTestId('accueil').waitFor();
    await page.getByTestId('bouton-theme').click();
    await capturer(page, 'accueil-sombre-tablette', { width: 800, height: 800 });
    await capturer(page, 'accueil-sombre', TAILLES.telephone);
    await page.close();
  });
});

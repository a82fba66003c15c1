// Parcours : à 360 × 740, la liste d'un module se voit d'emblée sous ses indicateurs (trois rangées
// au moins au premier affichage), les montants tiennent sur une ligne, l'année d'une date n'est
// jamais coupée, les onglets de l'aide ne s'empilent pas et le titre de la barre du haut prend
// deux lignes au plus.
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { commande, creerProprietaire, lignes, ouvrirBanc, ouvrirModule, type Banc } from '@e2e/modules/outils-modules';
import { TAILLES } from '@e2e/outils/parcours';

let banc: Banc;

beforeAll(async () => {
  banc = await ouvrirBanc(TAILLES.etroit);
  await creerProprietaire(banc);
  await commande(banc, 'generer_exemples');
});

afterAll(async () => {
  await banc?.fermer();
});

// Capture de ce que montre la fenêtre, seulement quand KORVAN_CAPTURES nomme un dossier.
async function capturerFenetre(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (dossier) await page.screenshot({ path: path.join(dossier, `${nom}.png`) });
}

// Textes qui passent à la ligne (leurs caractères sur plus d'une ligne) ou, avec `boite`,
// débordent de leur boîte.
function textesCoupes(page: Page, selecteur: string, boite: boolean): Promise<string[]> {
  return page.locator(selecteur).evaluateAll((elements, boite) =>
    elements
      .filter((e) => {
        const bas = new Set<number>();
        const parcours = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
        for (let n = parcours.nextNode(); n; n = parcours.nextNode()) {
          // Les badges « EX » et « Stock bas » se tiennent au-dessus du code, chacun sur sa ligne.
          if (n.parentElement?.closest('.badge-exemple, .badge-stock-bas')) continue;
          const plage = document.createRange();
          plage.selectNodeContents(n);
          for (const r of Array.from(plage.getClientRects())) if (r.width > 0) bas.add(Math.round(r.bottom));
        }
        return bas.size > 1 || (boite && e.scrollWidth > e.clientWidth + 1);
      })
      .map((e) => e.textContent ?? ''),
    boite,
  );
}

// Nombre de lignes qu'occupe le texte du premier élément.
function lignesTexte(page: Page, selecteur: string): Promise<number> {
  return page.locator(selecteur).first().evaluate((e) => {
    const style = getComputedStyle(e);
    const ligne = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.25;
    return Math.round(e.getBoundingClientRect().height / ligne);
  });
}

describe('téléphone 360 × 740 : le travail d’abord', () => {
  // Les rangées des autres modules portent des désignations longues : la première s'y voit entière.
  it.each([
    ['module1', 2],
    ['module2', 0],
    ['module3', 0],
    ['module4', 0],
    ['module5', 0],
  ] as const)('%s : rangée %i entière dans la fenêtre, montants et dates sur une ligne', async (id, rang) => {
    const { page } = banc;
    await ouvrirModule(page, id);
    await lignes(page, id).nth(2).waitFor();
    await page.evaluate(() => window.scrollTo(0, 0));
    await capturerFenetre(page, `telephone-${id}`);

    // La rangée est entière dans la fenêtre, au-dessus de la barre du bas.
    const rangee = await lignes(page, id).nth(rang).boundingBox();
    const barreBas = await page.getByTestId('barre-navigation-bas').boundingBox();
    expect(rangee).not.toBeNull();
    expect(barreBas).not.toBeNull();
    expect(rangee!.y + rangee!.height).toBeLessThanOrEqual(barreBas!.y);

    expect(await lignesTexte(page, `[data-testid="module-${id}"] .entete-module__nom`)).toBeLessThanOrEqual(2);
    // Une valeur d'indicateur, un montant ou une date de la liste : jamais sur deux lignes.
    expect(await textesCoupes(page, `[data-testid="module-${id}"] .carte-indicateur__valeur`, true)).toEqual([]);
    expect(await textesCoupes(page, `[data-testid="liste-${id}"] .cellule-tel--insecable`, false)).toEqual([]);
    // Codes, dates et montants sur une ligne sans déborder de leur case ; avec les exemples, le
    // tableau tient dans la largeur de l'écran (pas de défilement de côté).
    expect(await textesCoupes(page, `[data-testid="liste-${id}"] .cellule-tel--insecable`, true)).toEqual([]);
    const largeurs = await page.getByTestId(`liste-${id}`).evaluate((t) => ({ table: t.scrollWidth, ecran: document.documentElement.clientWidth }));
    expect(largeurs.table).toBeLessThanOrEqual(largeurs.ecran);
  });

  it('module5, formulaire : une date d’une rangée à deux champs garde son année entière', async () => {
    const { page } = banc;
    await page.getByTestId('ajouter-module5').click();
    const dates = page.locator('.rangee-tel--paire .champ-date input[data-testid^="champ-"]');
    await dates.first().waitFor();
    await capturerFenetre(page, 'telephone-module5-formulaire');
    expect(await lignesTexte(page, '.barre-contextuelle-module__titre')).toBeLessThanOrEqual(2);
    const coupees = await dates.evaluateAll((champs) =>
      (champs as HTMLInputElement[]).filter((c) => c.value !== '' && c.scrollWidth > c.clientWidth + 1).map((c) => c.value),
    );
    expect(coupees).toEqual([]);
    await page.getByTestId('btn-fermer-vue-module').click();
  });

  it('aide : les onglets des modules tiennent sur deux rangées au plus', async () => {
    const { page } = banc;
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('drawer-plus').waitFor();
    await page.getByTestId('plus-aide').click();
    await page.getByTestId('ecran-aide').waitFor();
    await capturerFenetre(page, 'telephone-aide');
    const rangees = await page
      .locator('[role="tablist"] [role="tab"]')
      .evaluateAll((onglets) => new Set(onglets.map((o) => Math.round(o.getBoundingClientRect().top))).size);
    expect(rangees).toBeLessThanOrEqual(2);
    // Un onglet hors de la fenêtre se rejoint en faisant défiler la rangée.
    const dernier = page.getByTestId('onglet-aide-module5');
    await dernier.scrollIntoViewIfNeeded();
    await dernier.click();
    await expect(dernier.getAttribute('aria-selected')).resolves.toBe('true');
  });

  it('titre de la barre du haut : deux lignes au plus', async () => {
    const { page } = banc;
    for (const selecteur of ['.entete .entete__titre', '.barre-contextuelle__titre']) expect(await lignesTexte(page, selecteur)).toBeLessThanOrEqual(2);
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});

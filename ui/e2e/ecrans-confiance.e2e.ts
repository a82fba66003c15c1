// Parcours des écrans dignes de confiance, à 1280 × 800 et 360 × 740 : le résultat de chaque
// action est dans la partie visible de la page (paramètres, formation) ; « Effacer les
// exemples » demande d'abord et dit combien ; la restauration dit ce qu'elle remplace avant la
// phrase ; une image trop lourde le dit ; Échap ferme la feuille des actions d'une ligne.
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cheminLinux } from '@e2e/outils/chemins';
import { TAILLES } from '@e2e/outils/parcours';
import { BUREAU, creerProprietaire, estTelephone, ouvrirBanc, poserFiches, type Banc } from '@e2e/modules/outils-modules';

const PHRASE = 'Copeaux & vernis 2026';

/** Vrai quand l'élément est entièrement dans la fenêtre, sans défilement. */
async function dansLaFenetre(page: Page, l: Locator): Promise<boolean> {
  await l.waitFor();
  const boite = await l.boundingBox();
  const f = page.viewportSize();
  if (!boite || !f) return false;
  const dedans = boite.y >= -1 && boite.x >= -1 && boite.y + boite.height <= f.height + 1 && boite.x + boite.width <= f.width + 1;
  // Et rien ne le recouvre (en-tête collant, voile) : son milieu est à lui.
  const visible = await l.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const dessus = document.elementFromPoint(r.left + r.width / 2, r.top + Math.min(r.height / 2, 10));
    return dessus !== null && (dessus === el || el.contains(dessus));
  });
  return dedans && visible;
}

async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (dossier) await page.screenshot({ path: path.join(dossier, `${nom}.png`) });
}

async function ouvrirParametres(page: Page): Promise<void> {
  if (estTelephone(page)) {
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-parametres').click();
  } else {
    await page.getByTestId('bouton-parametres').click();
  }
  await page.getByTestId('ecran-parametres').waitFor();
}

describe.each([
  ['1280', BUREAU],
  ['360', TAILLES.etroit],
])('écrans dignes de confiance à %s px', (largeur, taille) => {
  let banc: Banc;
  const message = () => banc.page.getByTestId('message-parametres');

  beforeAll(async () => {
    banc = await ouvrirBanc(taille);
    await creerProprietaire(banc);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('exemples : le message paraît sous les yeux ; l’effacement demande d’abord et dit combien', async () => {
    const { page } = banc;
    await ouvrirParametres(page);
    const generer = page.getByTestId('btn-generer-exemples');
    await generer.scrollIntoViewIfNeeded();
    await capturer(page, `confiance-exemples-avant-${largeur}`);
    await generer.click();
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('15 exemples créés.');
    await capturer(page, `confiance-exemples-apres-${largeur}`);
    expect(await dansLaFenetre(page, message())).toBe(true);

    await page.getByTestId('btn-effacer-exemples').scrollIntoViewIfNeeded();
    await page.getByTestId('btn-effacer-exemples').click();
    const boite = page.getByTestId('modal-effacer-exemples');
    expect(await boite.textContent()).toContain('15 fiches d’exemple seront supprimées');
    expect(await dansLaFenetre(page, page.getByTestId('confirmer-effacer-exemples'))).toBe(true);
    await capturer(page, `confiance-effacer-exemples-${largeur}`);
    await page.keyboard.press('Escape');
    await boite.waitFor({ state: 'detached' });
    expect(await page.getByTestId('kpi-total-fiches').count()).toBe(0);
    await page.getByTestId('btn-effacer-exemples').click();
    await page.getByTestId('confirmer-effacer-exemples').click();
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('15 exemples supprimés');
    expect(await dansLaFenetre(page, message())).toBe(true);
  });

  it('orientation : le message paraît sous les yeux', async () => {
    const { page } = banc;
    const bouton = page.getByTestId('ecran-parametres').getByRole('radio', { name: /Portrait/ }).last();
    await bouton.scrollIntoViewIfNeeded();
    await bouton.click();
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('Orientation des fiches vierges enregistrée');
    expect(await dansLaFenetre(page, message())).toBe(true);
  });

  it('le pays se lit en entier dans la liste fermée ; quitter l’écran avec une identité non enregistrée demande', async () => {
    const { page } = banc;
    const pays = page.getByTestId('param-pays');
    await pays.scrollIntoViewIfNeeded();
    await pays.selectOption('CD');
    // Texte de l'option choisie mesuré dans la police du champ, flèche et marges comprises.
    const tient = await pays.evaluate((el: HTMLSelectElement) => {
      const style = getComputedStyle(el);
      const ctx = document.createElement('canvas').getContext('2d');
      if (!ctx) return false;
      ctx.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const texte = el.options[el.selectedIndex]?.text ?? '';
      const utile = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return ctx.measureText(texte).width <= utile;
    });
    if (!estTelephone(page)) expect(tient).toBe(true);
    await capturer(page, `confiance-pays-${largeur}`);

    await page.getByTestId('param-nom-org').fill('Atelier pas enregistré');
    if (estTelephone(page)) {
      await page.getByTestId('bouton-menu-mobile').click();
      await page.getByTestId('drawer-equipe').click();
    } else {
      await page.getByTestId('nav-equipe').click();
    }
    await page.getByTestId('modal-protection-nav').waitFor();
    await capturer(page, `confiance-garde-parametres-${largeur}`);
    await page.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
    await page.getByTestId('ecran-equipe').waitFor();
    await ouvrirParametres(page);
    expect(await page.getByTestId('param-nom-org').inputValue()).toBe('Mon Entreprise');
  });

  it('une image de plus d’1 Mo est refusée pour sa taille, et le message est sous les yeux', async () => {
    const { page } = banc;
    const gros = Buffer.alloc(2 * 1024 * 1024);
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(gros);
    await page.getByTestId('btn-importer-cachet').scrollIntoViewIfNeeded();
    await page.getByTestId('fichier-cachet').setInputFiles({ name: 'cachet.png', mimeType: 'image/png', buffer: gros });
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('Image trop volumineuse : 1 Mo au plus.');
    expect(await dansLaFenetre(page, message())).toBe(true);
  });

  it('sauvegarde puis restauration : le message est sous les yeux ; la restauration dit ce qu’elle remplace avant la phrase', async () => {
    const { page, profil } = banc;
    await poserFiches(banc, 'caisse_menuiserie', [{ numero_piece: 'CAI-1', montant_entree: 1000, montant_sortie: 0 }]);
    await page.getByTestId('btn-exporter-sauvegarde').scrollIntoViewIfNeeded();
    await page.getByTestId('btn-exporter-sauvegarde').click();
    await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
    await page.getByTestId('confirmer-sauvegarde').click();
    await page.getByTestId('modal-sauvegarde').waitFor({ state: 'detached', timeout: 30_000 });
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('Fichier enregistré dans');
    expect(await dansLaFenetre(page, message())).toBe(true);
    const chemin = cheminLinux(/Fichier enregistré dans : (.*\.json)/.exec((await message().textContent()) ?? '')?.[1] ?? '');
    expect(chemin.startsWith(profil)).toBe(true);

    await page.getByTestId('fichier-sauvegarde').setInputFiles(chemin);
    const avertissement = page.getByTestId('avertissement-restauration');
    await expect.poll(async () => (await avertissement.textContent()) ?? '').toContain('La base compte aujourd’hui 1 fiche.');
    expect(await avertissement.textContent()).toContain('Les fiches des modules seront remplacées par celles de la sauvegarde');
    expect(await dansLaFenetre(page, avertissement)).toBe(true);
    await capturer(page, `confiance-restauration-${largeur}`);
    await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
    await page.getByTestId('confirmer-sauvegarde').click();
    await page.getByTestId('modal-sauvegarde').waitFor({ state: 'detached', timeout: 30_000 });
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('Sauvegarde restaurée');
    expect(await dansLaFenetre(page, message())).toBe(true);
  });

  it('le nom complet de la mise en route se change ; le message est sous les yeux ; la formation le porte', async () => {
    const { page } = banc;
    await ouvrirParametres(page);
    const champ = page.getByTestId('param-nom-complet');
    await champ.scrollIntoViewIfNeeded();
    await champ.fill('Jean-Noël Mabiala');
    await page.getByTestId('btn-sauver-nom-complet').click();
    await expect.poll(async () => (await message().textContent()) ?? '').toContain('Nom complet enregistré');
    expect(await dansLaFenetre(page, message())).toBe(true);
    await capturer(page, `confiance-nom-complet-${largeur}`);
    if (estTelephone(page)) {
      await page.getByTestId('bouton-menu-mobile').click();
      await page.getByTestId('drawer-formation').click();
    } else {
      await page.getByTestId('nav-formation').click();
    }
    await expect.poll(async () => (await page.getByText('Apprenant :').textContent()) ?? '').toContain('Jean-Noël Mabiala');
  });

  it('« Passer l’évaluation » d’une carte du bas : le quiz est sous les yeux et a le focus', async () => {
    const { page } = banc;
    if (estTelephone(page)) {
      // Les paramètres n'ont pas de barre du bas : par le menu de l'en-tête.
      await page.getByTestId('bouton-menu-mobile').click();
      await page.getByTestId('drawer-formation').click();
    } else {
      await page.getByTestId('nav-formation').click();
    }
    const bouton = page.getByTestId('evaluer-module5');
    await bouton.scrollIntoViewIfNeeded();
    await bouton.click();
    const quiz = page.getByTestId('quiz-formation');
    await quiz.waitFor();
    const haut = await quiz.boundingBox();
    expect(haut && haut.y >= 0 && haut.y < (page.viewportSize()?.height ?? 0)).toBe(true);
    expect(await quiz.evaluate((q) => (q === document.activeElement ? 'quiz' : (document.activeElement?.outerHTML ?? '').slice(0, 120)))).toBe('quiz');
    await capturer(page, `confiance-quiz-${largeur}`);
    await page.getByRole('button', { name: 'Annuler' }).first().click();
  });

  it('Échap ferme la feuille des actions d’une ligne (téléphone)', async () => {
    const { page } = banc;
    if (!estTelephone(page)) return;
    await poserFiches(banc, 'commandes_menuiserie', [{ numero_commande: 'COM-2026-0999', nom_client: 'Client', montant_total: 1000 }]);
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-module1').click();
    await page.getByTestId('module-module1').waitFor();
    await page.getByRole('button', { name: 'Actions pour COM-2026-0999' }).click();
    const feuille = page.getByTestId('menu-actions-ligne-module1');
    await feuille.waitFor();
    await page.keyboard.press('Escape');
    await feuille.waitFor({ state: 'detached' });
  });
});

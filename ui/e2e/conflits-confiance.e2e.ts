// Parcours de la boîte des conflits d'un paquet, à 1280 × 800 et 360 × 740 : la fiche nommée
// par son code et son client, les montants formatés, les versions des deux côtés, les boutons
// de décision dans la fenêtre même quand la comparaison défile ; « Reporter » garde les
// conflits, le dit, et l'écran Équipe rouvre la boîte ; le choix est appliqué. Le message de
// l'export d'un paquet paraît sous les yeux.
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TAILLES } from '@e2e/outils/parcours';
import { BUREAU, commande, creerProprietaire, estTelephone, ouvrirBanc, poserFiches, type Banc } from '@e2e/modules/outils-modules';

type Fiche = Record<string, unknown>;

async function dansLaFenetre(page: Page, l: Locator): Promise<boolean> {
  await l.waitFor();
  const boite = await l.boundingBox();
  const f = page.viewportSize();
  if (!boite || !f) return false;
  return boite.y >= -1 && boite.x >= -1 && boite.y + boite.height <= f.height + 1 && boite.x + boite.width <= f.width + 1;
}

async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (dossier) await page.screenshot({ path: path.join(dossier, `${nom}.png`) });
}

async function ouvrirEquipe(page: Page): Promise<void> {
  if (estTelephone(page)) {
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-equipe').click();
  } else {
    await page.getByTestId('nav-equipe').click();
  }
  await page.getByTestId('ecran-equipe').waitFor();
}

describe.each([
  ['1280', BUREAU],
  ['360', TAILLES.etroit],
])('boîte des conflits à %s px', (largeur, taille) => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(taille);
    await creerProprietaire(banc);
    await poserFiches(banc, 'commandes_menuiserie', [
      {
        numero_commande: 'COM-2026-0042', date_commande: '02/03/2026', date_livraison: '20/03/2026', nom_client: 'Mme Ebouka',
        ouvrage_bois: 'Porte pleine / Isoplane', essence_bois: 'Iroko massif', quantite: 1, prix_unitaire: 240000, montant_total: 240000,
        montant_verse: 100000, reste_a_payer: 140000, mode_paiement: 'Espèces', statut: 'Devis validé / Débit bois',
        observations: 'Porte d’entrée 90 × 210, vernis satiné, pose comprise',
      },
    ]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('import d’un paquet en conflit : fiche nommée, montants formatés, versions, boutons en vue ; « Reporter » garde ; Équipe rouvre ; le choix s’applique', async () => {
    const { page } = banc;
    const [locale] = await commande<Fiche[]>(banc, 'lire_table_module', { table: 'commandes_menuiserie', formation: false });
    expect(locale).toBeDefined();
    const distante = { ...locale, prix_unitaire: 150000, montant_total: 150000, reste_a_payer: 50000, op_uuid: 'op-autre-poste' };
    const paquet = JSON.stringify({ version_format: 1, appareil_emetteur: 'autre', genere_le: '2026-03-05T00:00:00.000Z', tables: { commandes_menuiserie: [distante] }, tombstones: [] });

    await ouvrirEquipe(page);
    // L'export, au pied de l'écran : son message paraît là où l'on regarde.
    await page.getByTestId('btn-exporter-paquet-sync').scrollIntoViewIfNeeded();
    await page.getByTestId('btn-exporter-paquet-sync').click();
    await expect.poll(async () => (await page.getByTestId('message-equipe').textContent()) ?? '').toContain('Paquet de synchronisation exporté');
    expect(await dansLaFenetre(page, page.getByTestId('message-equipe'))).toBe(true);
    await capturer(page, `conflits-export-${largeur}`);
    await page.getByTestId('input-importer-paquet-sync').setInputFiles({ name: 'sync-autre.json', mimeType: 'application/json', buffer: Buffer.from(paquet) });
    const boite = page.getByTestId('modal-conflits-sync');
    await boite.waitFor();
    const texte = (await boite.textContent()) ?? '';
    expect(texte).toContain('Fiche COM-2026-0042 — Mme Ebouka');
    expect(texte).toContain('240 000 FCFA');
    expect(texte).toContain('150 000 FCFA');
    const version = locale?.version_enregistrement;
    expect(texte).toContain(`Ma version locale (v${version})`);
    expect(texte).toContain(`Version distante / Maître (v${version})`);
    // Les deux boutons de décision sont dans la fenêtre, et le restent en bas de la comparaison.
    expect(await dansLaFenetre(page, page.getByTestId('conflit-garder-local'))).toBe(true);
    expect(await dansLaFenetre(page, page.getByTestId('conflit-prendre-distant'))).toBe(true);
    await capturer(page, `conflits-boite-${largeur}`);
    await boite.evaluate((b) => b.scrollTo(0, b.scrollHeight));
    expect(await dansLaFenetre(page, page.getByTestId('conflit-garder-local'))).toBe(true);
    // Aucun défilement de côté caché : les deux versions se lisent dans la largeur de la boîte.
    expect(await boite.evaluate((b) => b.scrollWidth <= b.clientWidth + 1)).toBe(true);
    await capturer(page, `conflits-boite-bas-${largeur}`);

    await page.getByTestId('conflit-reporter').click();
    await boite.waitFor({ state: 'detached' });
    expect(await page.getByTestId('message-equipe').textContent()).toBe("Conflits reportés : 1 conflit reste en attente, à résoudre depuis l'écran Équipe.");
    expect(await dansLaFenetre(page, page.getByTestId('message-equipe'))).toBe(true);
    await page.getByTestId('btn-rouvrir-conflits').scrollIntoViewIfNeeded();
    await capturer(page, `conflits-reportes-${largeur}`);
    await page.getByTestId('btn-rouvrir-conflits').click();
    await boite.waitFor();
    await page.getByTestId('conflit-prendre-distant').click();
    await boite.waitFor({ state: 'detached' });
    const [apres] = await commande<Fiche[]>(banc, 'lire_table_module', { table: 'commandes_menuiserie', formation: false });
    expect(apres?.prix_unitaire).toBe(150000);
    expect(apres?.version_enregistrement).toBe(Number(version) + 1);
  });
});

// Parcours : dix ans de caisse, 50 000 fiches dans le module 5, posées par le cœur en lots.
// La dernière fiche s'atteint en défilant et s'ouvre ; la recherche trouve une fiche bien
// au-dessous des lignes dessinées ; tout sélectionner puis « CSV » écrit les 50 000 lignes ;
// la suppression groupée des 50 000 fiches aboutit et est journalisée.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  BUREAU,
  commande,
  creerProprietaire,
  lignes,
  message,
  ouvrirBanc,
  ouvrirModule,
  outil,
  texteCompte,
  type Banc,
} from '@e2e/modules/outils-modules';
import { valeursRecouvertes } from '@e2e/modules/recouvrement';
import { delaiAttente } from '@e2e/outils/plateforme';

const NB = 50_000;

// Capture de la partie visible seulement (une page de 50 000 lignes dépasse ce qu'une capture
// pleine page peut tenir), quand KORVAN_CAPTURES nomme un dossier.
async function capturerFenetre(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (dossier) await page.screenshot({ path: path.join(dossier, `${nom}.png`) });
}
const LOT = 1000;
const numero = (i: number) => `CAI-${String(i).padStart(6, '0')}`;

// La fiche 0 a la date la plus ancienne : triée par date décroissante (ordre du module), elle
// est la dernière de la liste ; la fiche 1 est l'avant-dernière.
function fiche(i: number): Record<string, unknown> {
  const annee = i < 2 ? 2000 + i : 2010 + (i % 16);
  return {
    numero_piece: numero(i),
    date_operation: `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + (i % 12)).padStart(2, '0')}/${annee}`,
    type_operation: i % 2 ? 'Avance / Solde commande client' : 'Achat planches scierie & panneaux',
    libelle_operation: `Opération de caisse ${i}`,
    mode_paiement: 'Espèces',
    montant_entree: 1000 + (i % 97) * 500,
    montant_sortie: 0,
    statut: ['Validé', 'À pointer', 'Justificatif en attente'][i % 3],
  };
}

describe('module de 50 000 fiches', () => {
  let banc: Banc;

  // Borne large : sous une charge de 100 sur 15 cœurs, la pose a dépassé 180 s sous Linux.
  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    await creerProprietaire(banc);
    for (let debut = 0; debut < NB; debut += LOT) {
      const lot = Array.from({ length: LOT }, (_, k) => fiche(debut + k));
      await commande(banc, 'enregistrer_fiches', { table: 'caisse_menuiserie', fiches: lot });
    }
  }, delaiAttente(600_000));

  afterAll(async () => {
    await banc?.fermer();
  });

  it('la dernière fiche s’atteint en défilant et ouvre sa fiche', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module5');
    // La coquille a pu lire la table d'avance pendant la pose des fiches : la lecture fraîche
    // de l'ouverture apporte les 50 000.
    await page.waitForFunction(() => /^50\s?000 éléments$/.test(document.querySelector('[data-testid="compte-module5"]')?.textContent ?? ''), undefined, { timeout: 30_000 });
    // Seules quelques dizaines de lignes sont dans le document.
    expect(await lignes(page, 'module5').count()).toBeLessThan(200);
    await capturerFenetre(page, 'grande-liste-1280');

    // Défilement jusqu'au bas de la page, par la molette pour finir.
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.mouse.wheel(0, 2000);
    const derniere = page.locator(`[data-testid="liste-module5"] [aria-rowindex="${NB + 1}"]`);
    await derniere.waitFor();
    expect(await derniere.textContent()).toContain(numero(0));
    await derniere.getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByTestId('fiche-module5').waitFor();
    expect(await page.getByTestId('fiche-module5').textContent()).toContain(numero(0));
    await page.getByTestId('btn-fermer-vue-module').click();
    await lignes(page, 'module5').first().waitFor();
  });

  it('la recherche trouve une fiche bien au-dessous des lignes dessinées', async () => {
    const { page } = banc;
    await page.evaluate(() => window.scrollTo(0, 0));
    // Revenue en haut, la liste dessine sa première ligne : celles du bas ne sont plus dessinées.
    await page.locator('[data-testid="liste-module5"] [aria-rowindex="2"]').waitFor();
    const cherchee = page.getByTestId('liste-module5').getByText(numero(1), { exact: true });
    expect(await cherchee.count()).toBe(0);
    await page.getByTestId('recherche-module5').fill(numero(1));
    await cherchee.waitFor();
    expect(await texteCompte(page, 'module5')).toBe('1 élément');
    await page.getByTestId('recherche-module5').fill('');
    await page.waitForFunction(() => /^50\s?000/.test(document.querySelector('[data-testid="compte-module5"]')?.textContent ?? ''));
  });

  it('au téléphone, la même liste se dessine par fenêtre', async () => {
    const { page } = banc;
    await page.setViewportSize({ width: 360, height: 740 });
    await lignes(page, 'module5').first().waitFor();
    expect(await lignes(page, 'module5').count()).toBeLessThan(200);
    // La somme de 50 000 montants (« Total (50000) » et ses onze chiffres) n'élargit pas la
    // colonne au point de faire défiler le tableau : « ⋮ » ne cache aucun montant.
    expect(await valeursRecouvertes(page, 'module5')).toEqual([]);
    await capturerFenetre(page, 'grande-liste-360');
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.getByTestId('ligne-totaux-module5').waitFor();
    await capturerFenetre(page, 'grande-liste-360-bas');
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewportSize(BUREAU);
    await lignes(page, 'module5').first().waitFor();
  });

  it('tout sélectionner puis « CSV » écrit les 50 000 lignes', async () => {
    const { page, profil } = banc;
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('button', { name: `Supprimer (${NB})` }).waitFor();
    await (await outil(page, 'csv-export-module5')).click();
    await page.waitForFunction(() => /CSV exportée/.test(document.querySelector('[data-testid="message-info-module"]')?.textContent ?? ''), undefined, { timeout: 30_000 });
    expect(await message(page)).toMatch(new RegExp(`^${NB} ligne\\(s\\) CSV exportée\\(s\\)\\. `));
    const dossier = path.join(profil, 'Documents', 'KORVAN Tavelor');
    const nom = (await readdir(dossier)).find((n) => /^module5-.*\.csv$/.test(n)) as string;
    const texte = (await readFile(path.join(dossier, nom))).toString('utf8');
    const lignesCsv = texte.split('\r\n').filter((l) => l !== '');
    expect(lignesCsv).toHaveLength(NB + 1);
    expect(new Set(lignesCsv.slice(1).map((l) => l.split(';')[0])).size).toBe(NB);
  });

  it('la suppression groupée des 50 000 fiches aboutit, journalisée en une entrée', async () => {
    const { page } = banc;
    await page.getByRole('button', { name: `Supprimer (${NB})` }).click();
    await page.getByTestId('confirmer-suppression').click();
    await page.getByText(`${NB} élément(s) supprimé(s) définitivement.`).waitFor({ timeout: 30_000 });
    expect(await commande<unknown[]>(banc, 'lire_table_module', { table: 'caisse_menuiserie' })).toEqual([]);
    const [derniere] = await commande<{ action: string; cible: string; details: string }[]>(banc, 'lire_journal_recent');
    expect(derniere).toMatchObject({ action: 'SUPPRESSION_GROUPEE', cible: 'caisse_menuiserie', details: `nb=${NB}` });
  });
});

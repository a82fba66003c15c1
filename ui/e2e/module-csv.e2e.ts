// Parcours : exporter les commandes en CSV (fichier écrit dans Documents par l'hôte), puis
// réimporter ce même fichier : les fiches sont doublées, une observation sur plusieurs lignes
// revient entière.
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  BUREAU,
  commande,
  creerProprietaire,
  lignes,
  message,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  outil,
  poserFiches,
  texteCompte,
  type Banc,
} from '@e2e/modules/outils-modules';

const OBSERVATION = 'Lit 3 places ; tête sculptée\nVernis « satiné » deux couches';

describe('export puis import CSV', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    await creerProprietaire(banc);
    await poserFiches(banc, 'commandes_menuiserie', [
      { numero_commande: 'COM-2026-0101', date_commande: '02/03/2026', date_livraison: '20/03/2026', nom_client: 'Famille Okemba', quantite: 1, prix_unitaire: 240000, montant_total: 240000, montant_verse: 100000, reste_a_payer: 140000, observations: OBSERVATION },
      { numero_commande: 'COM-2026-0102', date_commande: '03/03/2026', date_livraison: '21/03/2026', nom_client: 'M. Ibara, quartier Moungali', quantite: 2, prix_unitaire: 85000, montant_total: 170000, montant_verse: 0, reste_a_payer: 170000 },
      { numero_commande: 'COM-2026-0103', date_commande: '04/03/2026', date_livraison: '22/03/2026', nom_client: 'Mme Bouanga', quantite: 3, prix_unitaire: 1000, montant_total: 3000, montant_verse: 3000, reste_a_payer: 0 },
    ]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  let fichier = '';

  it('exporte les lignes visibles dans un fichier CSV UTF-8 séparé par « ; »', async () => {
    const { page, profil } = banc;
    await ouvrirModule(page, 'module1');
    await page.getByTestId('liste-module1').waitFor();
    await (await outil(page, 'csv-export-module1')).click();
    await page.getByTestId('message-info-module').waitFor();
    expect(await message(page)).toMatch(/^3 ligne\(s\) CSV exportée\(s\)\. /);

    const dossier = path.join(profil, 'Documents', 'KORVAN Tavelor');
    const noms = (await readdir(dossier)).filter((n) => /^module1-\d{2}-\d{2}-\d{4}\.csv$/.test(n));
    expect(noms).toHaveLength(1);
    fichier = path.join(dossier, noms[0] as string);
    const texte = (await readFile(fichier)).toString('utf8');
    expect(texte.startsWith('\uFEFFN° commande / devis;Date commande;')).toBe(true);
    expect(texte.split('\r\n')[0]).not.toContain('id;');
    expect(texte).toContain('"Lit 3 places ; tête sculptée\nVernis « satiné » deux couches"');
    // Une virgule seule ne demande pas de guillemets.
    expect(texte).toContain(';M. Ibara, quartier Moungali;');
  });

  it('réimporte le fichier : fiches doublées, valeur multiligne entière', async () => {
    const { page } = banc;
    await (await outil(page, 'csv-import-module1')).waitFor();
    await page.locator('input[type="file"]').setInputFiles(fichier);
    await page.getByText('3 ligne(s) importée(s) depuis le fichier CSV.').waitFor();
    expect(await texteCompte(page, 'module1')).toBe('6 éléments');

    await page.getByTestId('recherche-module1').fill('okemba');
    expect(await texteCompte(page, 'module1')).toBe('2 éléments');
    for (const i of [0, 1]) {
      await ouvrirFicheLigne(page, lignes(page, 'module1').nth(i));
      expect(await page.getByTestId('valeur-observations').textContent()).toBe(OBSERVATION);
      await page.getByTestId('btn-fermer-vue-module').click();
      await page.getByTestId('liste-module1').waitFor();
    }
  });

  it('montre les exemples avec leur badge, et les indicateurs les ignorent dès qu’une vraie fiche est visible', async () => {
    const { page } = banc;
    await commande(banc, 'generer_exemples');
    await ouvrirModule(page, 'module3');
    await page.getByTestId('liste-module3').waitFor();
    expect(await texteCompte(page, 'module3')).toBe('3 éléments (exemples)');
    expect(await page.getByTestId('liste-module3').getByText('EXEMPLE', { exact: true }).count()).toBe(3);
    const valeurStock = page.locator('.carte-indicateur', { hasText: 'Valeur totale du stock' });
    // 18 × 14 500 + 3 × 16 000 + les panneaux : la somme des exemples tant qu'ils sont seuls.
    expect(await valeurStock.textContent()).not.toContain(' 0 FCFA');
    await poserFiches(banc, 'stock_bois_quincaillerie', [
      { code_matiere: 'STO-2026-0001', designation: 'Planches iroko de réserve', categorie: 'Planches & Chevrons (Iroko, Sipo, Sapelli)', stock_actuel: 2, seuil_alerte: 1, prix_unitaire: 1000, valeur_stock: 2000, statut: 'Disponible' },
    ]);
    await ouvrirModule(page, 'module1');
    await ouvrirModule(page, 'module3');
    await page.getByTestId('recherche-module3').fill('iroko');
    expect(await texteCompte(page, 'module3')).toBe('2 éléments');
    expect(await valeurStock.locator('.carte-indicateur__valeur').textContent()).toBe('2 000 FCFA');
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});

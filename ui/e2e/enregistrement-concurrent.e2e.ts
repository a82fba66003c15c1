// Parcours de deux écritures concurrentes sur le poste, à 1280 × 800 et 360 × 740 : le
// Propriétaire a ouvert une commande en version 1 ; pendant sa saisie, la même commande est
// enregistrée à 150 000 (version 2) par une autre écriture du cœur ; son enregistrement à 95 000 sur la version 1 n'écrase
// rien : la boîte des conflits s'ouvre avec les deux valeurs, « Reporter » et un rechargement
// ne perdent pas la saisie, et le choix est appliqué en version 3.
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TAILLES } from '@e2e/outils/parcours';
import {
  BUREAU,
  commande,
  creerProprietaire,
  lignes,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  poserFiches,
  type Banc,
} from '@e2e/modules/outils-modules';

type Fiche = Record<string, unknown>;
interface Entree {
  action: string;
  cible: string;
  details: string;
}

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

/** Ouvre la commande de la première ligne en modification et y met le prix unitaire. */
async function modifierPrix(page: Page, prix: string): Promise<void> {
  await ouvrirFicheLigne(page, lignes(page, 'module1').first());
  await page.getByTestId('modifier-fiche-module1').click();
  await page.getByTestId('champ-prix_unitaire').fill(prix);
}

describe.each([
  ['1280', BUREAU],
  ['360', TAILLES.etroit],
])('enregistrement concurrent sur le poste à %s px', (largeur, taille) => {
  let banc: Banc;
  const lire = async (): Promise<Fiche> => (await commande<Fiche[]>(banc, 'lire_table_module', { table: 'commandes_menuiserie', formation: false }))[0] ?? {};

  beforeAll(async () => {
    banc = await ouvrirBanc(taille);
    await creerProprietaire(banc);
    await poserFiches(banc, 'commandes_menuiserie', [
      {
        numero_commande: 'CMD-ZTR-003', date_commande: '02/03/2026', date_livraison: '20/03/2026', nom_client: 'Mme Ebouka',
        ouvrage_bois: 'Porte pleine / Isoplane', essence_bois: 'Iroko massif', quantite: 1, prix_unitaire: 120000, montant_total: 120000,
        montant_verse: 0, reste_a_payer: 120000, mode_paiement: 'Espèces', statut: 'Devis validé / Débit bois',
      },
    ]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('la saisie sur une version périmée ouvre la boîte des conflits, ne perd rien, et le choix s’applique', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module1');
    await modifierPrix(page, '95000');
    expect((await lire()).version_enregistrement).toBe(1);

    // Pendant la saisie, la même commande est enregistrée ailleurs (le cycle d'échange d'un
    // collaborateur, une autre fenêtre) : la même écriture du cœur.
    const { op_uuid: _op, ...lue } = await lire();
    await commande(banc, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { ...lue, prix_unitaire: 150000, montant_total: 150000, reste_a_payer: 150000 }, formation: false, versionBase: 1 });
    const collegue = await lire();
    expect(collegue).toMatchObject({ prix_unitaire: 150000, version_enregistrement: 2 });
    const journalAvant = await commande<Entree[]>(banc, 'lire_journal_recent');

    await page.getByTestId('bouton-enregistrer').click();
    const boite = page.getByTestId('modal-conflits-sync');
    await boite.waitFor();
    // Rien d'écrasé, rien de journalisé.
    expect(await lire()).toEqual(collegue);
    expect((await commande<Entree[]>(banc, 'lire_journal_recent')).length).toBe(journalAvant.length);
    const texte = (await boite.textContent()) ?? '';
    expect(texte).toContain('Fiche modifiée pendant votre saisie');
    expect(texte).toContain('Fiche CMD-ZTR-003 — Mme Ebouka');
    expect(texte).toContain('Ma version locale (v1)');
    expect(texte).toContain('Version distante / Maître (v2)');
    expect(texte).toContain('95 000 FCFA');
    expect(texte).toContain('150 000 FCFA');
    expect(await dansLaFenetre(page, page.getByTestId('conflit-garder-local'))).toBe(true);
    expect(await dansLaFenetre(page, page.getByTestId('conflit-prendre-distant'))).toBe(true);
    expect(await page.evaluate(() => document.activeElement?.getAttribute('data-testid'))).toBe('conflit-garder-local');
    expect(await page.getByTestId('liste-module1').count()).toBe(1);  // le formulaire est fermé, la liste derrière
    await capturer(page, `concurrent-boite-${largeur}`);

    // « Reporter » puis un rechargement : la saisie attend toujours dans le cœur.
    await page.getByTestId('conflit-reporter').click();
    await boite.waitFor({ state: 'detached' });
    await page.reload();
    await boite.waitFor();
    expect((await boite.textContent()) ?? '').toContain('95 000 FCFA');

    await page.getByTestId('conflit-garder-local').click();
    await boite.waitFor({ state: 'detached' });
    const apres = await lire();
    expect(apres).toMatchObject({ prix_unitaire: 95000, version_enregistrement: 3, nom_client: 'Mme Ebouka' });
    const derniere = (await commande<Entree[]>(banc, 'lire_journal_recent'))[0];
    expect(derniere).toMatchObject({ action: 'CONFLIT_RESOLU_LOCAL', cible: `commandes_menuiserie:${String(apres.id)}`, details: 'version=3' });
    await ouvrirModule(page, 'module1');
    expect(await lignes(page, 'module1').first().textContent()).toContain('95 000');
    await capturer(page, `concurrent-apres-${largeur}`);
  });

  it('une saisie sur la version à jour s’enregistre sans boîte', async () => {
    const { page } = banc;
    await modifierPrix(page, '96000');
    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId('liste-module1').waitFor();
    expect(await page.getByTestId('modal-conflits-sync').count()).toBe(0);
    expect(await lire()).toMatchObject({ prix_unitaire: 96000, version_enregistrement: 4 });
  });
});

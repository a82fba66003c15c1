// Parcours : deux onglets sur le même cœur. Le second, qui trouve une session qu'il n'a pas
// ouverte, la verrouille ; le premier l'apprend au geste suivant (import CSV, retour à l'accueil)
// et montre l'écran de déverrouillage avec le refus du cœur, sans rien écrire ni annoncer
// « 0 ligne(s) importée(s) ».
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BUREAU, commande, creerProprietaire, ouvrirBanc, ouvrirModule, outil, type Banc } from '@e2e/modules/outils-modules';
import { attendreTexte, deverrouiller } from '@e2e/outils/parcours';

const REFUS = "Session verrouillée : déverrouillez l'application avec votre code PIN.";
const PROPRIETAIRE = { identifiant: 'Proprietaire', pin: '246810' };

let banc: Banc;
let dossier = '';
// Lectures des tables faites d'avance par la coquille un temps après l'ouverture de la session
// (une fois par table lue) : le second onglet ne s'ouvre qu'après elles, pour que le geste essayé
// soit bien le premier refusé.
let lecturesAvance = 0;

async function attendreLecturesAvance(cible: number): Promise<void> {
  const fin = Date.now() + 15_000;
  while (lecturesAvance < cible) {
    if (Date.now() > fin) throw new Error(`Lectures d'avance : ${lecturesAvance} sur ${cible}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

beforeAll(async () => {
  banc = await ouvrirBanc(BUREAU);
  banc.page.on('response', (r) => {
    if (r.url().endsWith('/lire_table_module')) lecturesAvance++;
  });
  await creerProprietaire(banc);
  dossier = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-session-partagee-'));
});

afterAll(async () => {
  await banc?.fermer();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

// Un autre onglet s'ouvre sur la même adresse : il verrouille la session du cœur.
async function ouvrirSecondOnglet(): Promise<Page> {
  const autre = await banc.navigateur.contexte.newPage();
  await autre.goto(banc.serveur.adresse);
  await autre.getByTestId('ecran-connexion').waitFor();
  return autre;
}

describe('session verrouillée par un autre onglet', () => {
  it('import CSV : écran de déverrouillage avec la raison, aucune fiche écrite', async () => {
    const { page } = banc;
    await attendreLecturesAvance(5);
    await ouvrirModule(page, 'module1');
    const fichier = path.join(dossier, 'commandes.csv');
    await writeFile(fichier, 'numero_commande;quantite\nCOM-1;1\nCOM-2;2\n');

    const autre = await ouvrirSecondOnglet();
    await page.bringToFront();
    await (await outil(page, 'csv-import-module1')).waitFor();
    await page.locator('input[type="file"]').setInputFiles(fichier);
    await page.getByTestId('ecran-connexion').waitFor();
    await attendreTexte(page.getByTestId('raison-verrouillage'), REFUS);
    await expect(page.getByText(/ligne\(s\) importée\(s\)/).count()).resolves.toBe(0);
    await expect(page.evaluate(() => sessionStorage.getItem('korvan-session-uid'))).resolves.toBeNull();

    // Le premier onglet se déverrouille à son tour : rien n'a été écrit.
    await deverrouiller(page, PROPRIETAIRE.identifiant, PROPRIETAIRE.pin);
    await page.getByTestId('accueil').waitFor();
    const fiches = await commande<unknown[]>(banc, 'lire_table_module', { table: 'commandes_menuiserie', formation: false });
    expect(fiches).toEqual([]);
    await autre.close();
  });

  it('retour à l’accueil après le verrou d’un autre onglet : écran de déverrouillage', async () => {
    const { page } = banc;
    // La session rouverte au test précédent relance ses lectures d'avance, qui seraient refusées
    // avant le geste essayé : une page rechargée les refait toutes (comptées depuis son chargement)
    // et le second onglet attend qu'elles soient faites.
    let lues = lecturesAvance;
    page.once('load', () => { lues = lecturesAvance; });
    await page.reload();
    await page.getByTestId('accueil').waitFor();
    await attendreLecturesAvance(lues + 5);
    await page.getByTestId('nav-aide').click();
    await page.getByTestId('ecran-aide').waitFor();
    const autre = await ouvrirSecondOnglet();
    await page.bringToFront();
    await page.getByTestId('nav-accueil').click();
    await page.getByTestId('ecran-connexion').waitFor();
    await attendreTexte(page.getByTestId('raison-verrouillage'), REFUS);
    await autre.close();
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});

// Parcours de la formation : un « lecteur » (aucun droit d'écriture) échoue puis réussit
// l'évaluation du module 1, et télécharge son certificat, rendu par le cœur dans
// <profil>/Documents/KORVAN Tavelor/Certificat-KORVAN-<référence>.pdf (relu par pdftotext).
// Captures de l'écran à 1280 et 360 px de large.
import { execFile } from 'node:child_process';
import { copyFile, mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { capturer, JETON } from '@e2e/modules/outils-modules';
import { poserCompte } from '@e2e/outils/base-essai';
import { cheminLinux } from '@e2e/outils/chemins';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, TAILLES } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const executer = promisify(execFile);

// Texte de la carte de message de l'écran (sans son bouton « Fermer »).
const messageFormation = (page: Page) => page.getByTestId('ecran-formation').getByRole('status').locator('span').first();
const LECTRICE = { id: 'ffffffff-0000-4000-8000-0000000000f1', identifiant: 'lea', nomComplet: 'Léa Moukoko-Ibara', role: 'lecteur' as const, pin: '246802' };

// Bonnes réponses du module 1, dans l'ordre des questions (indice de l'option).
const BONNES = [0, 1, 1, 0, 1];

let dossier: string;
let profil: string;
let serveur: ServeurKorvan;
let navigateur: Navigateur;

async function repondre(page: Page, justes: number): Promise<void> {
  const groupes = page.getByTestId('quiz-formation').getByRole('group');
  for (let i = 0; i < 5; i++) {
    const choix = i < justes ? BONNES[i]! : (BONNES[i]! + 1) % 3;
    await groupes.nth(i).getByRole('radio').nth(choix).check();
  }
}

beforeAll(async () => {
  dossier = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-formation-'));
  profil = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-formation-profil-'));
  navigateur = await lancerNavigateur();
  serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
  const page = await ouvrirOnglet(navigateur, serveur);
  await creerProprietaire(page);
  await page.close();
  await serveur.arreter();
  await poserCompte(dossier, LECTRICE);
  // Les documents enregistrés vont dans <profil>/Documents.
  const avant = process.env.USERPROFILE;
  process.env.USERPROFILE = profil;
  try {
    serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
  } finally {
    if (avant === undefined) delete process.env.USERPROFILE;
    else process.env.USERPROFILE = avant;
  }
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  await rm(dossier, { recursive: true, force: true });
  await rm(profil, { recursive: true, force: true });
});

describe('formation', () => {
  it('un lecteur réussit le module 1 et télécharge son certificat dans Documents', async () => {
    const page = await ouvrirOnglet(navigateur, serveur, TAILLES.bureau);
    const erreurs = releverErreurs(page);
    await deverrouiller(page, LECTRICE.identifiant, LECTRICE.pin);
    await page.getByTestId('accueil').waitFor();
    await page.getByTestId('nav-formation').click();
    const ecran = page.getByTestId('ecran-formation');
    await ecran.waitFor();
    await attendreTexte(ecran.locator('.formation__progression'), `Apprenant : ${LECTRICE.nomComplet} · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`);
    const carte1 = page.getByTestId('carte-formation-module1');
    expect(await carte1.locator('.badge-formation').textContent()).toBe('À commencer');
    await capturer(page, 'formation-1280-depart');

    // Incomplet : refusé, le formulaire reste.
    await page.getByTestId('evaluer-module1').click();
    await page.getByTestId('soumettre-quiz-formation').click();
    await attendreTexte(messageFormation(page), /Répondez à l'ensemble des 5 questions avant de valider votre évaluation\./);
    await capturer(page, 'formation-1280-quiz');

    // Trois bonnes réponses : 12/20, « À reprendre ».
    await repondre(page, 3);
    await page.getByTestId('soumettre-quiz-formation').click();
    await attendreTexte(messageFormation(page), /Note obtenue : 12\/20 \(3\/5\)\. Le seuil requis est de 14\/20 — relisez le guide et réessayez\./);
    expect(await page.getByTestId('quiz-formation').count()).toBe(0);
    await attendreTexte(carte1.locator('.badge-formation'), 'À reprendre');

    // Cinq bonnes réponses : 20/20, certificat débloqué.
    await page.getByTestId('evaluer-module1').click();
    await repondre(page, 5);
    await page.getByTestId('soumettre-quiz-formation').click();
    await attendreTexte(messageFormation(page), /Évaluation réussie pour « .+ » : 20\/20 \(5\/5 bonnes réponses\)\. Certificat officiel débloqué !/);
    await attendreTexte(carte1.locator('.badge-formation'), 'Réussi');
    expect(await carte1.textContent()).toContain('Note : 20/20');
    await capturer(page, 'formation-1280-reussi');

    // Le résultat est gardé par le cœur, au nom de la session.
    await page.getByTestId('certificat-module1').click();
    const apercu = page.getByRole('dialog', { name: 'Titre officiel KORVAN' });
    await apercu.waitFor();
    const reference = /Réf\. : (CERT-ZTR-MODULE1-\d{4})/.exec((await apercu.textContent()) ?? '')?.[1];
    expect(reference).toBeDefined();
    await capturer(page, 'formation-1280-apercu');
    await page.getByTestId('telecharger-titre-pdf').click();
    const attendu = path.join(profil, 'Documents', 'KORVAN Tavelor', `Certificat-KORVAN-${reference}.pdf`);
    // Dans la boîte de l'aperçu, où l'on regarde, et non derrière son voile.
    const affiche = await attendreTexte(apercu.getByTestId('message-apercu-titre'), /^Fichier enregistré dans : /);
    expect(cheminLinux(affiche.replace(/^Fichier enregistré dans : /, ''))).toBe(attendu);
    expect(await readdir(path.dirname(attendu))).toEqual([`Certificat-KORVAN-${reference}.pdf`]);
    const texte = (await executer('pdftotext', [attendu, '-'])).stdout.replace(/\s+/g, ' ');
    expect(texte).toContain(LECTRICE.nomComplet);
    expect(texte).toContain(`Réf. : ${reference}`);
    expect(texte).toContain('CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE');
    expect(texte).toMatch(/Fait à Brazzaville, le \d{2}\/\d{2}\/\d{4}/);
    expect(texte).toContain('20/20');
    const info = (await executer('pdfinfo', [attendu])).stdout;
    expect(info).toMatch(/Pages:\s+1\n/);
    expect(info).toContain('595.28 x 841.89 pts (A4)');
    if (process.env.KORVAN_CAPTURES) await copyFile(attendu, path.join(process.env.KORVAN_CAPTURES, path.basename(attendu)));

    // L'aperçu reste ouvert après le téléchargement.
    expect(await apercu.isVisible()).toBe(true);
    await apercu.getByRole('button', { name: 'Fermer' }).click();

    // S'entraîner : mode formation allumé et module ouvert, sur les seules fiches d'entraînement.
    await carte1.getByRole('button', { name: /S'entraîner en mode formation/ }).click();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await attendreTexte(page.getByTestId('compte-module1'), /^0 élément/);
    await page.getByText('Revenir au mode opérationnel').click();
    expect(await page.getByText('Mode formation — Données fictives isolées').count()).toBe(0);
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('le résultat reste après une nouvelle session ; écran étroit de 360 px', async () => {
    const page = await ouvrirOnglet(navigateur, serveur, TAILLES.etroit);
    const erreurs = releverErreurs(page);
    await deverrouiller(page, LECTRICE.identifiant, LECTRICE.pin);
    await page.getByTestId('accueil').waitFor();
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('plus-formation').click();
    const carte1 = page.getByTestId('carte-formation-module1');
    await attendreTexte(carte1.locator('.badge-formation'), 'Réussi');
    await attendreTexte(page.getByTestId('ecran-formation').locator('.formation__progression'), /Progression : 1 module\(s\) réussi\(s\) sur 5/);
    // Aucune page plus large que l'écran.
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    await capturer(page, 'formation-360');
    await page.getByTestId('evaluer-module2').click();
    await capturer(page, 'formation-360-quiz');
    await page.getByRole('button', { name: 'Annuler' }).click();
    await page.getByTestId('certificat-module1').click();
    await page.getByRole('dialog', { name: 'Titre officiel KORVAN' }).waitFor();
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    await capturer(page, 'formation-360-apercu');
    expect(erreurs).toEqual([]);
    await page.close();
  });
});

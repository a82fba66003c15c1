// Parcours de la formation sur le téléphone d'un collaborateur : réseau coupé, il réussit
// l'évaluation du module 1 (résultat gardé dans l'IndexedDB du navigateur, jamais chez le
// poste) ; le certificat attend le réseau, puis vient du poste par POST /api/wifi/document et
// se télécharge, à son nom. Le téléphone ouvre http://korvan-lan.test:<port> (nom posé sur
// 127.0.0.1 par Chromium), qui n'est pas un contexte sûr.
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { poserCompte } from '@e2e/outils/base-essai';
import { capturer } from '@e2e/modules/outils-modules';
import { commandeReussie } from '@e2e/outils/commandes';
import { attendreTexte, creerProprietaire, PATRON, TAILLES } from '@e2e/outils/parcours';
import { DRAPEAUX_CHROMIUM } from '@e2e/outils/navigateur';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const executer = promisify(execFile);

// Texte de la carte de message de l'écran (sans son bouton « Fermer »).
const messageFormation = (page: Page) => page.getByTestId('ecran-formation').getByRole('status').locator('span').first();
const JETON = 'jeton-e2e-formation-collaborateur-0123';
const DRAPEAUX = [
  ...DRAPEAUX_CHROMIUM,
  '--host-resolver-rules=MAP korvan-lan.test 127.0.0.1',
];
// Un opérateur (il saisit des fiches d'entraînement). Le mot de passe posé par poserCompte est
// le PIN lui-même.
const AWA = { id: 'ffffffff-0000-4000-8000-0000000000a1', identifiant: 'awa', nomComplet: 'Awa Mbemba-Ngoulou', role: 'operateur' as const, pin: '975310' };
const BONNES = [0, 1, 1, 0, 1];

let serveur: ServeurKorvan;
let navigateur: Browser;
let telephone: BrowserContext;
let page: Page;
let port = 0;
let dossierTelechargements: string;
let dossierDonnees: string;

beforeAll(async () => {
  dossierTelechargements = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-formation-telechargements-'));
  dossierDonnees = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-formation-collaborateur-'));
  serveur = await lancerServeur(JETON, { dossierDonnees });
  navigateur = await chromium.launch({ executablePath: process.env.KORVAN_CHROMIUM ?? '/usr/bin/chromium', headless: true, args: DRAPEAUX });
  const bureau = await navigateur.newContext({ viewport: TAILLES.bureau });
  const poste = await bureau.newPage();
  await poste.goto(serveur.adresse);
  await creerProprietaire(poste);
  await bureau.close();
  // Le collaborateur (opérateur, premier accès fait) est posé dans la base, programme arrêté ;
  // le poste le met lui-même dans l'instantané du réseau local.
  await serveur.arreter();
  await poserCompte(dossierDonnees, AWA);
  serveur = await lancerServeur(JETON, { dossierDonnees });
  await commandeReussie(serveur, 'deverrouiller', { identifiant: PATRON.identifiant, pin: PATRON.pin });
  const rapport = JSON.parse(await commandeReussie<string>(serveur, 'demarrer_serveur_wifi', { port: 0 })) as { port: number };
  port = rapport.port;
  telephone = await navigateur.newContext({ viewport: TAILLES.etroit, isMobile: true, hasTouch: true, acceptDownloads: true });
  page = await telephone.newPage();
}, 120_000);

afterAll(async () => {
  try {
    await commandeReussie(serveur, 'arreter_serveur_wifi');
  } catch {
    // déjà arrêté
  }
  await navigateur?.close();
  await serveur?.arreter();
  await rm(dossierTelechargements, { recursive: true, force: true });
  await rm(dossierDonnees, { recursive: true, force: true });
});

describe('formation sur le téléphone d’un collaborateur', () => {
  it('réussite hors ligne gardée dans le navigateur, certificat du poste une fois en ligne', async () => {
    await page.goto(`http://korvan-lan.test:${port}/`);
    expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
    await page.getByTestId('ecran-rejoindre-equipe').waitFor();
    await page.getByTestId('onglet-connexion-directe').click();
    await page.getByTestId('wifi-login-identifiant').fill('awa');
    await page.getByTestId('wifi-login-mdp').fill(AWA.pin);
    await page.getByTestId('wifi-login-pin').fill(AWA.pin);
    await page.getByTestId('btn-connexion-collaborateur-wifi').click();
    await page.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 60_000 });

    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('plus-formation').click();
    const ecran = page.getByTestId('ecran-formation');
    await ecran.waitFor();
    await attendreTexte(ecran.locator('.formation__progression'), /^Apprenant : Awa Mbemba-Ngoulou · Progression : 0 module/);

    // Entraînement sur le catalogue : la fiche reste dans le navigateur, le poste ne la voit pas.
    await page.getByTestId('carte-formation-module2').getByRole('button', { name: /S'entraîner en mode formation/ }).click();
    await page.getByTestId('ajouter-module2').waitFor();
    await page.getByText('Mode formation — Données fictives isolées').waitFor();
    await page.getByTestId('ajouter-module2').click();
    await page.getByTestId('bouton-enregistrer').waitFor();
    await page.getByTestId('champ-code_ouvrage').fill('OUV-ESSAI');
    await page.getByTestId('champ-designation').fill('Porte d’entraînement');
    await page.getByTestId('champ-categorie').selectOption({ index: 3 });
    await page.getByTestId('champ-cout_revient').fill('60000');
    await page.getByTestId('champ-prix_unitaire').fill('95000');
    await page.getByTestId('champ-delai_jours').fill('7');
    await page.getByTestId('champ-statut').selectOption('Actif');
    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId('liste-module2').waitFor();
    await attendreTexte(page.getByTestId('liste-module2'), /Porte d’entraînement/);
    const fichesAppareil = await page.evaluate(
      () =>
        new Promise<Array<Record<string, unknown>>>((ok, ko) => {
          const r = indexedDB.open('korvan-formation-appareil');
          r.onerror = () => ko(r.error);
          r.onsuccess = () => {
            const q = r.result.transaction('fiches_formation').objectStore('fiches_formation').getAll();
            q.onsuccess = () => ok(q.result as Array<Record<string, unknown>>);
          };
        }),
    );
    expect(fichesAppareil).toEqual([expect.objectContaining({ table: 'catalogue_ouvrages', designation: 'Porte d’entraînement', est_formation: true, version_enregistrement: 1 })]);
    await page.getByText('Revenir au mode opérationnel').click();
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('plus-formation').click();
    await attendreTexte(page.getByTestId('carte-formation-module2'), /Fiches d'entraînement créées : 1 /);

    // Réseau coupé : l'évaluation se passe et se garde quand même.
    await telephone.setOffline(true);
    await page.getByTestId('evaluer-module1').click();
    const groupes = page.getByTestId('quiz-formation').getByRole('group');
    for (let i = 0; i < 5; i++) await groupes.nth(i).getByRole('radio').nth(BONNES[i]!).check();
    await page.getByTestId('soumettre-quiz-formation').click();
    await attendreTexte(messageFormation(page), /Évaluation réussie pour « .+ » : 20\/20 \(5\/5 bonnes réponses\)\. Certificat officiel débloqué !/);
    await attendreTexte(page.getByTestId('carte-formation-module1').locator('.badge-formation'), 'Réussi');
    const gardes = await page.evaluate(
      () =>
        new Promise<unknown[]>((ok, ko) => {
          const r = indexedDB.open('korvan-formation-appareil');
          r.onerror = () => ko(r.error);
          r.onsuccess = () => {
            const q = r.result.transaction('formation').objectStore('formation').getAll();
            q.onsuccess = () => ok(q.result);
          };
        }),
    );
    expect(gardes).toEqual([
      expect.objectContaining({ id: 'Awa Mbemba-Ngoulou::module1', apprenant_id: 'Awa Mbemba-Ngoulou', etat: 'reussi', note: 20, reference: expect.stringMatching(/^CERT-ZTR-MODULE1-\d{4}$/) }),
    ]);
    const reference = (gardes[0] as { reference: string }).reference;
    await capturer(page, 'formation-collaborateur-360-hors-ligne');

    // Le certificat vient du poste : hors ligne, il attend.
    await page.getByTestId('certificat-module1').click();
    await page.getByRole('dialog', { name: 'Titre officiel KORVAN' }).waitFor();
    await page.getByTestId('telecharger-titre-pdf').click();
    // Le message de l'aperçu est dans sa boîte, là où l'on regarde.
    const messageApercu = page.getByTestId('message-apercu-titre');
    await attendreTexte(messageApercu, /^Poste injoignable : /);

    await telephone.setOffline(false);
    const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByTestId('telecharger-titre-pdf').click()]);
    expect(telechargement.suggestedFilename()).toBe(`Certificat-KORVAN-${reference}.pdf`);
    const fichier = path.join(dossierTelechargements, telechargement.suggestedFilename());
    await telechargement.saveAs(fichier);
    await attendreTexte(messageApercu, `Fichier « Certificat-KORVAN-${reference}.pdf » téléchargé.`);
    const texte = (await executer('pdftotext', [fichier, '-'])).stdout.replace(/\s+/g, ' ');
    expect(texte).toContain('Awa Mbemba-Ngoulou');
    expect(texte).toContain(`Réf. : ${reference}`);
    expect(texte).toContain('20/20');

    // Le poste n'a rien gardé : les résultats et les fiches d'entraînement d'un appareil restent
    // sur l'appareil.
    expect(await commandeReussie(serveur, 'lire_resultats_formation')).toEqual([]);
    for (const formation of [true, false]) {
      expect(await commandeReussie(serveur, 'lire_table_module', { table: 'catalogue_ouvrages', formation })).toEqual([]);
    }
  }, 120_000);
});

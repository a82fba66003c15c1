// Parcours : un compte « lecteur » déverrouille le poste ; il ne voit ni paramètres, ni équipe,
// ni journal, dans aucun menu, ni le bouton d'exemples. Faute d'écran de création des
// collaborateurs, le compte est posé dans la base programme arrêté, puis le programme relancé.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { poserCompte } from '@e2e/outils/base-essai';
import { lancerNavigateur, type Navigateur } from '@e2e/outils/navigateur';
import { TAILLES, creerProprietaire, deverrouiller, estVisible, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-e2e-roles-0123456789';
let dossier: string;
let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  dossier = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-roles-'));
  navigateur = await lancerNavigateur();
  const premier = await lancerServeur(JETON, { dossierDonnees: dossier });
  const page = await ouvrirOnglet(navigateur, premier);
  await creerProprietaire(page);
  await page.close();
  await premier.arreter();
  await poserCompte(dossier, { id: 'ffffffff-0000-4000-8000-00000000000a', identifiant: 'lea', nomComplet: 'Léa Moukoko', role: 'lecteur', pin: '246802' });
  serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  await rm(dossier, { recursive: true, force: true });
});

describe('compte lecteur', () => {
  it('sur bureau : aucune entrée gardée, ni bouton d’exemples ; navigation refusée en silence', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await page.getByTestId('ecran-connexion').waitFor();
    const comptes = page.getByTestId('login-identifiant').locator('option');
    await expect(comptes.allTextContents()).resolves.toEqual(['Patron (Patron)', 'Léa Moukoko (lea)']);
    await deverrouiller(page, 'lea', '246802');
    await page.getByTestId('accueil').waitFor();
    await expect(texte(page.getByTestId('ligne-session'))).resolves.toBe('République du Congo · FCFA · Session : Léa Moukoko (Lecteur)');

    for (const id of ['bouton-parametres', 'nav-equipe', 'nav-journal', 'charger-exemples-accueil']) {
      await expect(page.getByTestId(id).count(), id).resolves.toBe(0);
    }
    for (const id of ['nav-accueil', 'nav-module1', 'nav-formation', 'nav-aide', 'nav-apropos']) {
      expect(await estVisible(page, id), id).toBe(true);
    }
    // Le cœur refuse le journal au lecteur, quel que soit le chemin.
    const refus = await page.evaluate(async (jeton) => {
      const r = await fetch('/__korvan/commande/verifier_journal', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': jeton },
        body: '{}',
      });
      return r.json();
    }, JETON);
    expect(refus).toEqual({ ok: false, erreur: "Votre rôle ne permet pas de consulter le journal d'audit." });
    await page.close();
  });

  it('sur téléphone : ni le tiroir des modules ni « Plus » n’offrent les entrées gardées', async () => {
    const page = await ouvrirOnglet(navigateur, serveur, TAILLES.telephone);
    await deverrouiller(page, 'lea', '246802');
    await page.getByTestId('accueil').waitFor();
    await page.getByTestId('bouton-menu-mobile').click();
    const tiroir = page.getByTestId('drawer-modules');
    await tiroir.waitFor();
    const entrees = await tiroir.locator('.entree-tiroir').allTextContents();
    expect(entrees).toContain('Aide interactive');
    for (const interdit of ['Paramètres', 'Équipe & Wi-Fi', 'Journal SHA-256']) expect(entrees).not.toContain(interdit);
    await page.getByTestId('btn-nav-plus').click();
    const plus = await page.getByTestId('drawer-plus').locator('.entree-tiroir').allTextContents();
    for (const interdit of ['Paramètres', 'Équipe & Wi-Fi', 'Audit SHA-256']) expect(plus).not.toContain(interdit);
    expect(plus).toContain('Tableau de bord');
    await page.close();
  });
});

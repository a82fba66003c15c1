// Parcours : premier lancement ; le Propriétaire est créé dès l'étape 1 de l'assistant et
// arrive sur l'accueil avec sa session. Un rechargement garde la session ; un nouvel onglet
// (nouvelle fenêtre) redemande le PIN.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { TAILLES, attendreTexte, creerProprietaire, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur('jeton-e2e-creation-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

describe('création du Propriétaire', () => {
  it('refus sans PIN, puis création dès l’étape 1 : accueil et puces de session', async () => {
    const page = await ouvrirOnglet(navigateur, serveur, TAILLES.telephone);
    const erreurs = releverErreurs(page);
    await page.getByTestId('ecran-creation-proprietaire').waitFor();

    await page.getByTestId('champ-identifiant').fill('  Patron ');
    await page.getByTestId('champ-pin').fill('12ab3');
    await expect(page.getByTestId('champ-pin').inputValue()).resolves.toBe('123');
    await page.getByTestId('bouton-creer-proprietaire').click();
    await expect(texte(page.getByRole('alert'))).resolves.toBe('Le code PIN doit comporter exactement 6 chiffres.');

    await page.getByTestId('champ-pin').fill('135790');
    await page.getByTestId('champ-pays').selectOption('SN');
    await page.getByTestId('bouton-creer-proprietaire').click();
    await page.getByTestId('accueil').waitFor();

    await expect(texte(page.getByRole('heading', { level: 1 }))).resolves.toBe('Tableau de bord — Mon Entreprise');
    // Moins de 640 px : deux puces au lieu de la ligne de session.
    const puces = page.getByTestId('puces-session').locator('.puce');
    await expect(puces.allTextContents()).resolves.toEqual(['Sénégal · FCFA', 'Patron (Propriétaire)']);
    await expect(page.getByTestId('ligne-session').count()).resolves.toBe(0);
    await expect(texte(page.getByTestId('kpi-total-fiches'))).resolves.toBe('0');
    await page.getByTestId('charger-exemples-accueil').waitFor();
    await expect(page.evaluate(() => sessionStorage.getItem('korvan-session-uid'))).resolves.toMatch(/^[0-9a-f-]{36}$/);
    await expect(page.evaluate(() => localStorage.getItem('korvan-assistant-draft-v1'))).resolves.toBeNull();

    // Sur bureau, la même session tient en une ligne.
    await page.setViewportSize(TAILLES.bureau);
    await attendreTexte(page.getByTestId('ligne-session'), 'Sénégal · FCFA · Session : Patron (Propriétaire)');

    // Les exemples : 15 fiches, et le bouton disparaît.
    await page.getByTestId('charger-exemples-accueil').click();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');
    await expect(page.getByTestId('charger-exemples-accueil').count()).resolves.toBe(0);

    // Rechargement dans la même fenêtre : pas de PIN.
    await page.reload();
    await page.getByTestId('accueil').waitFor();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('une nouvelle fenêtre redemande le PIN, avec la raison du démarrage', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await page.getByTestId('ecran-connexion').waitFor();
    await expect(texte(page.getByTestId('raison-verrouillage'))).resolves.toBe(
      'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.',
    );
    await expect(page.getByTestId('login-identifiant').inputValue()).resolves.toBe('Patron');
    await page.close();
  });
});

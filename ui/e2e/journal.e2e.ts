// Parcours : le Propriétaire charge les exemples, ouvre le journal d'audit et vérifie la chaîne.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur('jeton-e2e-journal-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

describe('journal d’audit', () => {
  it('liste les dernières entrées et vérifie « Chaîne SHA-256 intacte »', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    const erreurs = releverErreurs(page);
    await creerProprietaire(page);
    await page.getByTestId('charger-exemples-accueil').click();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');

    await page.getByTestId('nav-journal').click();
    await page.getByTestId('ecran-journal').waitFor();
    await expect(texte(page.getByTestId('barre-contextuelle-ecran').locator('.barre-contextuelle__titre'))).resolves.toBe(
      "Journal d'audit SHA-256",
    );
    await expect(texte(page.getByRole('heading', { level: 1 }))).resolves.toBe("Journal d'audit chaîné (SHA-256)");
    await expect(page.locator('.tableau-journal th').allTextContents()).resolves.toEqual([
      'Horodatage UTC',
      'Utilisateur',
      'Action',
      'Cible',
      'Empreinte',
    ]);
    const lignes = page.locator('.tableau-journal tbody tr');
    await lignes.first().waitFor();
    const nombre = await lignes.count();
    expect(nombre).toBeGreaterThanOrEqual(2);
    // Plus récente d'abord : la création du Propriétaire est la dernière ligne.
    const derniere = await lignes.nth(nombre - 1).locator('td').allTextContents();
    expect(derniere[0]).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
    expect(derniere.slice(1, 4)).toEqual(['Patron', 'INITIALISATION', 'appareil_maitre']);
    expect(derniere[4]).toMatch(/^[0-9a-f]{12}$/);
    const actions = await lignes.locator('td:nth-child(3)').allTextContents();
    // La génération est la plus récente.
    expect(actions[0]).toBe('GENERATION_EXEMPLES');

    await page.getByTestId('btn-verifier-journal').click();
    const resultat = await attendreTexte(page.getByTestId('resultat-journal'), /^Chaîne SHA-256 intacte \(\d+ entrées\)\.$/);
    const total = Number(/\((\d+) entrées/.exec(resultat)![1]);
    expect(total).toBeGreaterThanOrEqual(nombre);

    // Retour contextuel : l'accueil (pile : accueil).
    await page.getByTestId('btn-retour-contextuel').click();
    await page.getByTestId('accueil').waitFor();
    expect(erreurs).toEqual([]);
    await page.close();
  });
});

// Parcours : l'utilisateur ouvre l'adresse imprimée par le mode --serve sur un dossier de données
// neuf ; la page se charge et montre la création du Propriétaire, même après rechargement. Le
// point d'entrée des commandes refuse qui n'a pas le jeton.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { posterCommande } from '@e2e/outils/commandes';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-essai-e2e-0123456789abcdef';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur(JETON);
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

const commande = (nom: string, jeton: string | null, corps: unknown = {}) => posterCommande(serveur, nom, corps, jeton);

describe('démarrage dans le navigateur par le mode --serve', () => {
  it("imprime l'adresse avec le jeton fixé par KORVAN_JETON", () => {
    expect(serveur.jeton).toBe(JETON);
    expect(serveur.adresse).toBe(`${serveur.origine}/#jeton=${JETON}`);
  });

  it('dossier neuf : la création du Propriétaire, puis encore après rechargement', async () => {
    const page = await navigateur.contexte.newPage();
    const erreurs = releverErreurs(page);

    await page.goto(serveur.adresse);
    await expect(page.title()).resolves.toBe('KORVAN Tavelor — Application hors ligne KORVAN');
    const ecran = page.getByTestId('ecran-creation-proprietaire');
    await ecran.waitFor();
    await expect(page.getByTestId('titre-app-header').textContent()).resolves.toBe('KORVAN Tavelor');
    await expect(ecran.getByText("Initialisation de l'appareil maître").count()).resolves.toBe(1);
    await expect(page.getByTestId('champ-identifiant').inputValue()).resolves.toBe('proprietaire');
    await expect(page.getByTestId('champ-pays').inputValue()).resolves.toBe('CG');
    await expect(page.getByTestId('champ-pays').locator('option:checked').textContent()).resolves.toBe(
      'République du Congo (+242 — FCFA)',
    );
    await expect(page.getByTestId('champ-pays').locator('option').count()).resolves.toBe(13);

    // Le jeton a quitté l'adresse visible, mais reste connu de l'onglet.
    expect(page.url()).toBe(`${serveur.origine}/`);
    await expect(page.evaluate(() => sessionStorage.getItem('korvan-jeton-serve'))).resolves.toBe(JETON);
    await expect(page.evaluate(() => document.documentElement.dataset.theme)).resolves.toBe('clair');

    // Le brouillon de l'assistant survit au rechargement (le PIN jamais).
    await page.getByTestId('champ-identifiant').fill('Maitre');
    await page.getByTestId('champ-pin').fill('123456');
    await page.reload();
    await page.getByTestId('ecran-creation-proprietaire').waitFor();
    await expect(page.getByTestId('champ-identifiant').inputValue()).resolves.toBe('Maitre');
    await expect(page.getByTestId('champ-pin').inputValue()).resolves.toBe('');
    const brouillon = await page.evaluate(() => localStorage.getItem('korvan-assistant-draft-v1'));
    expect(brouillon).not.toContain('123456');

    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('sans le jeton, un nouvel onglet le dit clairement au lieu de rester en chargement', async () => {
    const page = await navigateur.contexte.newPage();
    await page.goto(`${serveur.origine}/`);
    const alerte = page.getByTestId('ecran-demarrage-erreur').getByRole('alert');
    await alerte.waitFor();
    await expect(alerte.textContent()).resolves.toMatch(/^Le cœur de l'application est introuvable/);
    await page.close();
  });

  it('sert le logo, les icônes PNG et les icônes d’interface', async () => {
    const attendus: Array<[string, string]> = [
      ['/favicon.svg', 'image/svg+xml'],
      ['/medias/logos/logo-tavelor-hdr.svg', 'image/svg+xml'],
      ['/icon-256.png', 'image/png'],
      ['/icon-512.png', 'image/png'],
      ['/medias/logos/logo-tavelor-512.png', 'image/png'],
      ['/icones/accueil.svg', 'image/svg+xml'],
      ['/icones/recherche.svg', 'image/svg+xml'],
    ];
    for (const [chemin, type] of attendus) {
      const reponse = await fetch(serveur.origine + chemin);
      expect(reponse.status, chemin).toBe(200);
      expect(reponse.headers.get('content-type'), chemin).toContain(type);
    }
  });
});

describe('point d’entrée des commandes du mode --serve', () => {
  it('répond infos_application avec le bon jeton', async () => {
    const reponse = await commande('infos_application', JETON);
    expect(reponse.status).toBe(200);
    await expect(reponse.json()).resolves.toEqual({
      ok: true,
      resultat: {
        nom: 'KORVAN Tavelor',
        version: '1.0.1',
        identifiant: 'com.korvan.tavelor',
        instance: expect.stringMatching(/^[0-9a-f]{16}$/),
      },
    });
  });

  it.each([
    ['sans jeton', 'infos_application', null, 403],
    ['avec un mauvais jeton', 'infos_application', 'jeton-essai-e2e-0123456789abcdeX', 403],
    ['avec un jeton vide', 'infos_application', '', 403],
    ['commande inconnue, bon jeton', 'commande_qui_n_existe_pas', JETON, 404],
  ] as const)('%s → %i', async (_cas, nom, jeton, statut) => {
    const reponse = await commande(nom, jeton);
    expect(reponse.status).toBe(statut);
    const corps = (await reponse.json()) as { ok: unknown; erreur: unknown };
    expect(corps.ok).toBe(false);
    expect(typeof corps.erreur).toBe('string');
  });
});

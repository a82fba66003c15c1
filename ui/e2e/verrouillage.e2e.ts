// Parcours : le Propriétaire verrouille sa session au cadenas, se trompe de PIN puis
// déverrouille ; l'inactivité de 15 minutes verrouille seule (horloge de la page avancée, sans
// attendre).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { PATRON, attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

let serveur: ServeurKorvan;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await lancerServeur('jeton-e2e-verrouillage-0123456789');
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
});

describe('verrouillage et déverrouillage', () => {
  it('cadenas, PIN faux (champ vidé), puis bon PIN : retour à l’accueil', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    const erreurs = releverErreurs(page);
    await creerProprietaire(page, PATRON);
    await page.getByTestId('nav-aide').click();
    await page.getByTestId('ecran-aide').waitFor();

    const cadenas = page.getByTestId('bouton-verrouiller');
    await expect(cadenas.getAttribute('title')).resolves.toBe('Verrouiller (Patron)');
    await cadenas.click();
    await page.getByTestId('ecran-connexion').waitFor();
    await expect(texte(page.getByTestId('raison-verrouillage'))).resolves.toBe('Session verrouillée manuellement.');
    await expect(page.evaluate(() => sessionStorage.getItem('korvan-session-uid'))).resolves.toBeNull();
    await expect(texte(page.getByText('Saisissez vos 6 chiffres'))).resolves.toBe('Saisissez vos 6 chiffres');

    // Le cœur refuse aussi : la session est bien fermée de son côté.
    const refus = await page.evaluate(async (jeton) => {
      const r = await fetch('/__korvan/commande/lire_journal_recent', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': jeton },
        body: '{}',
      });
      return r.json();
    }, serveur.jeton);
    expect(refus).toEqual({ ok: false, erreur: 'Session verrouillée : déverrouillez l\'application avec votre code PIN.' });

    // L'identifiant se tape sans égard à la casse.
    await deverrouiller(page, 'PATRON', '000000');
    await attendreTexte(page.getByRole('alert'), 'Code PIN incorrect. Veuillez réessayer.');
    await expect(page.getByTestId('login-pin').inputValue()).resolves.toBe('');
    await expect(page.getByTestId('login-identifiant').inputValue()).resolves.toBe('PATRON');

    await page.getByTestId('login-pin').fill('1357');
    await expect(page.getByRole('alert').count()).resolves.toBe(0);
    await expect(texte(page.getByText('4 / 6 chiffres saisis'))).resolves.toBe('4 / 6 chiffres saisis');
    await page.getByTestId('login-pin').fill(PATRON.pin);
    await page.getByTestId('bouton-deverrouiller').click();
    // L'écran ouvert avant le verrou n'est pas rendu : l'accueil.
    await page.getByTestId('accueil').waitFor();
    await expect(page.evaluate(() => sessionStorage.getItem('korvan-session-uid'))).resolves.toMatch(/^[0-9a-f-]{36}$/);
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('15 minutes sans appui ni touche : verrou automatique à la vérification suivante', async () => {
    const page = await navigateur.contexte.newPage();
    await page.clock.install();
    await page.goto(serveur.adresse);
    await deverrouiller(page, 'Patron', PATRON.pin);
    await page.getByTestId('accueil').waitFor();

    await page.clock.fastForward('14:00');
    await expect(page.getByTestId('ecran-connexion').count()).resolves.toBe(0);
    await page.getByTestId('kpi-total-fiches').click();
    await page.clock.fastForward('14:00');
    await expect(page.getByTestId('accueil').count()).resolves.toBe(1);
    await page.clock.fastForward('01:15');
    await page.getByTestId('ecran-connexion').waitFor();
    await expect(texte(page.getByTestId('raison-verrouillage'))).resolves.toBe(
      "Verrouillage automatique après 15 minutes d'inactivité.",
    );
    await page.close();
  });
});

// Parcours : le Propriétaire crée un collaborateur depuis l'écran Équipe ; l'invitation porte un
// lien sur l'origine de la page (serveur du réseau local arrêté), un code QR relu par zbarimg et
// le message WhatsApp de 18 lignes ; révocation puis réactivation ; le journal les garde ; le
// collaborateur « operateur » ne voit pas l'écran et le cœur le refuse.
import { execFile } from 'node:child_process';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { envoyerCommande } from '@e2e/outils/commandes';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-e2e-equipe-0123456789';
let serveur: ServeurKorvan;
let navigateur: Navigateur;
let page: Page;
let dossierImages: string;
const liens: string[] = [];

beforeAll(async () => {
  serveur = await lancerServeur(JETON);
  navigateur = await lancerNavigateur();
  dossierImages = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-equipe-'));
  page = await ouvrirOnglet(navigateur, serveur);
  // Les liens externes ne quittent pas l'essai : la commande est interceptée.
  await page.route('**/__korvan/commande/ouvrir_url_externe', async (route) => {
    liens.push((JSON.parse(route.request().postData() ?? '{}') as { url?: string }).url ?? '');
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, resultat: null }) });
  });
  await creerProprietaire(page);
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  if (dossierImages) await rm(dossierImages, { recursive: true, force: true });
});

async function relireQr(): Promise<string> {
  const fichier = path.join(dossierImages, 'qr.png');
  await writeFile(fichier, await page.getByTestId('qr-invitation-wifi').screenshot());
  const { stdout } = await promisify(execFile)('zbarimg', ['--raw', '-q', '-Sbinary', fichier]);
  return stdout.replace(/\n$/, '');
}

describe('équipe, côté Propriétaire', () => {
  it('crée un collaborateur : code, lien sur l’origine de la page, QR relu, message de 18 lignes', async () => {
    const erreurs = releverErreurs(page);
    await page.getByTestId('nav-equipe').click();
    await page.getByTestId('ecran-equipe').waitFor();
    await expect(page.getByLabel('N° WhatsApp').inputValue()).resolves.toBe('+242 ');
    await page.getByTestId('collab-nom').fill('Awa Mbemba');
    await page.getByTestId('collab-id').fill('Awa');
    await page.getByTestId('collab-mdp').fill('secret1');
    await page.getByTestId('collab-pin').fill('246802');
    await page.getByLabel('N° WhatsApp').fill('+242 06 555 12 12');
    await page.getByTestId('btn-creer-collab').click();
    const message = await attendreTexte(page.getByTestId('message-equipe'), /^Collaborateur créé \(premier accès protégé\)\. Invitation \d{6} valable 15 minutes prête\.$/);
    const code = /Invitation (\d{6})/.exec(message)![1]!;
    await expect(texte(page.getByTestId('code-invitation-genere'))).resolves.toBe(code);
    const lien = `${serveur.origine}/rejoindre-equipe?invite=${code}`;
    expect(lien).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/rejoindre-equipe\?invite=\d{6}$/);
    await expect(texte(page.getByTestId('lien-invitation-genere'))).resolves.toBe(lien);
    await expect(page.getByTestId('qr-invitation-wifi').getAttribute('alt')).resolves.toBe(`QR Code invitation ${code}`);
    await expect(page.getByTestId('qr-invitation-wifi').boundingBox()).resolves.toMatchObject({ width: 176, height: 176 });
    await page.screenshot({ path: '/tmp/equipe-1280.png', fullPage: true });
    await expect(relireQr()).resolves.toBe(lien);

    await page.getByRole('button', { name: 'Envoyer sur WhatsApp' }).click();
    await expect.poll(() => liens.length).toBe(1);
    const url = new URL(liens[0]!);
    expect(`${url.origin}${url.pathname}`).toBe('https://wa.me/242065551212');
    const lignes = url.searchParams.get('text')!.split('\n');
    expect(lignes).toHaveLength(18);
    expect(lignes[2]).toBe('Bonjour *Awa Mbemba*,');
    expect(lignes[10]).toBe(lien);
    expect(lignes[11]).toBe(`Code d'invitation : *${code}*`);
    expect(lignes[12]).toMatch(/^Valable jusqu'à \*\d{2}:\d{2}\*, soit 15 minutes après sa génération\.$/);
    expect(lignes[17]).toBe('Si votre invitation a expiré, demandez-en une nouvelle à Patron.');
    expect(erreurs).toEqual([]);
  });

  it('révoque puis réactive ; le journal garde les trois entrées', async () => {
    await page.getByTestId('revoquer-awa').click();
    await attendreTexte(page.getByTestId('message-equipe'), 'Accès de awa révoqué immédiatement.');
    await expect(page.getByTestId('inviter-awa').count()).resolves.toBe(0);
    await page.getByTestId('reactiver-awa').click();
    await attendreTexte(page.getByTestId('message-equipe'), 'Compte awa réactivé.');
    await page.getByTestId('inviter-awa').waitFor();

    await page.getByTestId('nav-journal').click();
    await page.locator('.tableau-journal tbody tr').first().waitFor();
    const actions = await page.locator('.tableau-journal tbody td:nth-child(3)').allTextContents();
    expect(actions.slice(0, 3)).toEqual(['REACTIVATION_COLLAB', 'REVOCATION_COLLAB', 'AJOUT_COLLABORATEUR']);
  });

  it("l'opérateur ne voit pas l'écran et le cœur le refuse", async () => {
    await page.getByTestId('bouton-verrouiller').click();
    // La liste des comptes remplace le champ libre une fois lue.
    await page.getByTestId('login-identifiant').locator('option', { hasText: '(awa)' }).waitFor({ state: 'attached' });
    await deverrouiller(page, 'awa', '246802');
    await page.getByTestId('accueil').waitFor();
    await expect(page.getByTestId('nav-equipe').count()).resolves.toBe(0);
    const refus = await envoyerCommande(serveur, 'liste_invitations');
    expect(refus).toEqual({ ok: false, erreur: "Votre rôle ne permet pas de gérer l'équipe." });
  });
});

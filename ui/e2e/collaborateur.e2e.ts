// Parcours du téléphone d'un collaborateur : le poste en mode --serve allume le serveur du réseau
// local depuis l'écran Équipe ; le collaborateur l'ouvre à http://korvan-lan.test:<port> (nom posé
// sur 127.0.0.1 par Chromium), qui n'est pas un contexte sûr : l'empreinte de repli et les UUID
// de getRandomValues servent pour de vrai. Rejoindre avec un code, premier accès, fiche créée et
// montrée par la liste du poste, deux enregistrements hors ligne gardés à travers un
// rechargement puis écrits une seule fois, conflit des deux côtés gardé à travers un
// rechargement, révocation par le Propriétaire pendant l'absence du téléphone (dite encore à
// son retour, identifiant gardé), déconnexion après 5 minutes sans appui puis reconnexion, poste
// retrouvé à une autre adresse avec le changement resté en attente.
import { execFile } from 'node:child_process';
import { pbkdf2Sync } from 'node:crypto';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FICHIER_BASE } from '@e2e/outils/base-essai';
import { commandeReussie } from '@e2e/outils/commandes';
import { attendreEchanges } from '@e2e/outils/echanges';
import { releverErreurs, DRAPEAUX_CHROMIUM } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, TAILLES, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-e2e-collaborateur-0123456789';
const DOSSIER_CAPTURES = fileURLToPath(new URL('./captures/', import.meta.url));
const DRAPEAUX = [
  ...DRAPEAUX_CHROMIUM,
  // Deux noms pour le même poste : le second joue sa nouvelle adresse (autre origine).
  '--host-resolver-rules=MAP korvan-lan.test 127.0.0.1,MAP korvan-autre.test 127.0.0.1',
];

const MDP_INITIAL = 'depart1';
const PIN_INITIAL = '246802';
const MDP_NOUVEAU = 'atelier-awa';
const PIN_NOUVEAU = '975310';

let serveur: ServeurKorvan;
let navigateur: Browser;
let bureau: BrowserContext;
let telephone: BrowserContext;
let poste: Page;
let page: Page;
let port = 0;
let code = '';
let erreursPage: string[] = [];
// Données locales du programme (fichier d'état du serveur, sessions gardées) propres au parcours :
// ses sessions ne doivent pas reparaître dans un autre parcours.
let donneesLocales = '';

const empreinte = (secret: string, sel: string) => pbkdf2Sync(Buffer.from(secret, 'utf8'), Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');

async function sql(requete: string): Promise<string> {
  const { stdout } = await promisify(execFile)('sqlite3', ['-readonly', path.join(serveur.dossierDonnees, FICHIER_BASE), requete]);
  return stdout.trim();
}

const nombreOuvrages = (designation: string) =>
  sql(`SELECT count(*) FROM catalogue_ouvrages WHERE json_extract(donnees, '$.designation') = '${designation.replace(/'/g, "''")}'`);

async function capturer(p: Page, nom: string): Promise<void> {
  await mkdir(DOSSIER_CAPTURES, { recursive: true });
  await p.screenshot({ path: path.join(DOSSIER_CAPTURES, `collaborateur-${nom}-360x740.png`) });
}

const couleurBanniere = (p: Page) => p.getByTestId('banniere-wifi-secondaire').evaluate((e) => getComputedStyle(e).backgroundColor);
const fileStockee = (p: Page) => p.evaluate(() => JSON.parse(localStorage.getItem('korvan-wifi-offline-queue') ?? '[]') as Array<{ op_uuid: string }>);

async function allerAccueil(p: Page): Promise<void> {
  if (await p.getByTestId('btn-accueil-contextuel').isVisible()) await p.getByTestId('btn-accueil-contextuel').click();
  else {
    await p.getByTestId('bouton-menu-mobile').click();
    await p.getByTestId('drawer-accueil').click();
  }
  await p.getByTestId('accueil').waitFor();
}

async function ouvrirCatalogue(p: Page): Promise<void> {
  await p.getByTestId('bas-module2').click();
  await p.getByTestId('ajouter-module2').waitFor();
}

async function creerOuvrage(p: Page, codeOuvrage: string, designation: string): Promise<void> {
  await p.getByTestId('ajouter-module2').click();
  await p.getByTestId('bouton-enregistrer').waitFor();
  await p.getByTestId('champ-code_ouvrage').fill(codeOuvrage);
  await p.getByTestId('champ-designation').fill(designation);
  await p.getByTestId('champ-cout_revient').fill('60000');
  await p.getByTestId('champ-prix_unitaire').fill('95000');
  await p.getByTestId('champ-delai_jours').fill('7');
  await p.getByTestId('bouton-enregistrer').click();
}

beforeAll(async () => {
  donneesLocales = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-collaborateur-'));
  serveur = await lancerServeur(JETON, { env: { KORVAN_ADRESSE_LAN: '127.0.0.1', LOCALAPPDATA: donneesLocales } });
  navigateur = await chromium.launch({ executablePath: process.env.KORVAN_CHROMIUM ?? '/usr/bin/chromium', headless: true, args: DRAPEAUX });
  bureau = await navigateur.newContext({ viewport: TAILLES.bureau });
  poste = await bureau.newPage();
  await poste.goto(serveur.adresse);
  await creerProprietaire(poste);
  await poste.getByTestId('nav-equipe').click();
  await poste.getByTestId('ecran-equipe').waitFor();
  await poste.getByTestId('collab-nom').fill('Awa Mbemba');
  await poste.getByTestId('collab-id').fill('awa');
  await poste.getByTestId('collab-role').selectOption('gestionnaire');
  await poste.getByTestId('collab-mdp').fill(MDP_INITIAL);
  await poste.getByTestId('collab-pin').fill(PIN_INITIAL);
  await poste.getByTestId('btn-creer-collab').click();
  code = /Invitation (\d{6})/.exec(await attendreTexte(poste.getByTestId('message-equipe'), /^Collaborateur créé/))![1]!;
  await poste.getByTestId('btn-toggle-wifi').click();
  const badge = await attendreTexte(poste.getByTestId('badge-serveur-wifi'), /^Actif · http:\/\/127\.0\.0\.1:\d+$/);
  port = Number(/:(\d+)$/.exec(badge)![1]);
  telephone = await navigateur.newContext({
    viewport: TAILLES.etroit,
    isMobile: true,
    hasTouch: true,
    userAgent: 'Mozilla/5.0 (Linux; Android 13; SM-A145F) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
  });
  page = await telephone.newPage();
  erreursPage = releverErreurs(page);
}, 120_000);

afterAll(async () => {
  await navigateur?.close();
  await serveur?.arreter();
  if (donneesLocales) await rm(donneesLocales, { recursive: true, force: true });
});

describe('téléphone du collaborateur sur le réseau local', () => {
  it('le lien d’invitation ouvre « Rejoindre l’équipe », code prérempli, hors contexte sûr', async () => {
    await page.goto(`http://korvan-lan.test:${port}/rejoindre-equipe?invite=${code}`);
    await page.getByTestId('ecran-rejoindre-equipe').waitFor();
    expect(await page.evaluate(() => window.isSecureContext)).toBe(false);
    expect(await page.evaluate(() => typeof crypto.subtle === 'undefined' && typeof crypto.randomUUID === 'undefined')).toBe(true);
    expect(await page.getByTestId('wifi-input-code').inputValue()).toBe(code);
    expect(await texte(page.locator('.ecran-rejoindre h1'))).toBe("Rejoindre l'équipe");
    expect(await texte(page.locator('.ecran-rejoindre .carte-acces__sous-titre'))).toBe('KORVAN Tavelor · Mon Entreprise');
    await capturer(page, 'rejoindre');
  });

  it('code validé, premier accès : refus local d’un PIN inchangé, puis connexion avec l’empreinte de repli', async () => {
    await page.getByTestId('btn-verifier-invitation-wifi').click();
    await attendreTexte(
      page.getByTestId('info-rejoindre'),
      'Invitation validée pour Awa Mbemba. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
    );
    expect(await texte(page.locator('.ecran-rejoindre h1'))).toBe('Connexion collaborateur');
    await page.getByTestId('bloc-personnalisation-premier-acces').waitFor();
    expect(await page.getByTestId('wifi-login-identifiant').inputValue()).toBe('awa');
    expect(await page.getByTestId('wifi-login-identifiant').getAttribute('readonly')).not.toBeNull();

    const connexions: string[] = [];
    page.on('request', (r) => {
      if (r.url().endsWith('/api/wifi/login')) connexions.push(r.postData() ?? '');
    });
    await page.getByTestId('wifi-login-mdp').fill(MDP_INITIAL);
    await page.getByTestId('wifi-login-pin').fill(`${PIN_INITIAL}9`);
    expect(await page.getByTestId('wifi-login-pin').inputValue()).toBe(PIN_INITIAL);
    await page.getByTestId('wifi-new-mdp').fill(MDP_NOUVEAU);
    await page.getByTestId('wifi-new-mdp-confirm').fill(MDP_NOUVEAU);
    await page.getByTestId('wifi-new-pin').fill(PIN_INITIAL);
    await page.getByTestId('wifi-new-pin-confirm').fill(PIN_INITIAL);
    await page.getByTestId('btn-connexion-collaborateur-wifi').click();
    await attendreTexte(page.getByTestId('erreur-rejoindre'), 'Choisissez un PIN personnel différent du PIN initial.');
    expect(connexions).toEqual([]);

    await page.getByTestId('wifi-new-pin').fill(PIN_NOUVEAU);
    await page.getByTestId('wifi-new-pin-confirm').fill(PIN_NOUVEAU);
    expect(await texte(page.getByTestId('btn-connexion-collaborateur-wifi'))).toBe("Enregistrer mes accès et ouvrir l'application");
    await capturer(page, 'connexion');
    const debut = Date.now();
    await page.getByTestId('btn-connexion-collaborateur-wifi').click();
    await page.getByTestId('progression-empreinte').waitFor();
    expect(await texte(page.getByTestId('btn-connexion-collaborateur-wifi'))).toBe('Authentification sécurisée...');
    await capturer(page, 'connexion-calcul');
    await page.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 30_000 });
    // Quatre dérivations de 600 000 itérations, dans le fil de calcul de la page.
    console.log(`Connexion de premier accès (4 empreintes de repli + réponse du poste) : ${Date.now() - debut} ms`);

    const envoi = JSON.parse(connexions[0]!) as Record<string, string>;
    expect(envoi.code_invite).toBe(code);
    expect(envoi.device_label).toBe('Téléphone / Tablette Android');
    for (const m of ['pin_hash_hex', 'mot_de_passe_hash_hex', 'nouveau_pin_hash_hex', 'nouveau_mdp_hash_hex']) expect(envoi[m]).toMatch(/^[0-9a-f]{64}$/);
    expect(envoi.nouveau_sel_hex).toMatch(/^[0-9a-f]{32}$/);
    expect(envoi.nouveau_pin_hash_hex).toBe(empreinte(PIN_NOUVEAU, envoi.nouveau_sel_hex!));
    expect(envoi.nouveau_mdp_hash_hex).toBe(empreinte(MDP_NOUVEAU, envoi.nouveau_sel_hex!));
    expect(JSON.stringify(envoi)).not.toContain(PIN_NOUVEAU);

    await attendreTexte(page.getByTestId('statut-wifi-secondaire'), 'Connecté au Wi-Fi équipe');
    expect(await texte(page.getByTestId('banniere-wifi-secondaire'))).toContain('Awa Mbemba (Gestionnaire)');
    expect(await couleurBanniere(page)).toBe('rgb(29, 63, 145)');
    await capturer(page, 'banniere-en-ligne');
  });

  it('une fiche créée sur le téléphone paraît dans la liste du poste en moins de 5 s', async () => {
    await poste.getByTestId('nav-module2').click();
    await poste.getByTestId('ajouter-module2').waitFor();
    await ouvrirCatalogue(page);
    await creerOuvrage(page, 'OUV-001', 'Fenêtre persienne iroko');
    await page.getByTestId('liste-module2').waitFor();
    const envoi = Date.now();
    await poste.getByText('Fenêtre persienne iroko').first().waitFor({ timeout: 5000 });
    console.log(`Fiche du téléphone visible dans la liste du poste après ${Date.now() - envoi} ms`);
    expect(await fileStockee(page)).toEqual([]);
    const opUuid = await sql("SELECT json_extract(donnees, '$.op_uuid') FROM catalogue_ouvrages WHERE json_extract(donnees, '$.designation') = 'Fenêtre persienne iroko'");
    expect(opUuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    await expect(page.getByTestId('liste-module2').textContent()).resolves.toContain('Fenêtre persienne iroko');
    await capturer(page, 'liste');
  });

  it('le PDF d’une fiche vient du poste (route authentifiée) et se télécharge', async () => {
    await page.getByRole('row').filter({ hasText: 'Fenêtre persienne iroko' }).getByTestId('btn-actions-ligne-module2').click();
    const documents: number[] = [];
    page.on('response', (r) => {
      if (r.url().endsWith('/api/wifi/document')) documents.push(r.status());
    });
    await page.getByTestId('action-pdf-ligne-module2').click();
    await page.getByTestId('apercu-a4').waitFor();
    const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByTestId('apercu-telecharger-pdf').click()]);
    expect(telechargement.suggestedFilename()).toMatch(/\.pdf$/);
    const fichier = path.join(donneesLocales, telechargement.suggestedFilename());
    await telechargement.saveAs(fichier);
    const { stdout } = await promisify(execFile)('pdftotext', [fichier, '-']);
    expect(stdout.replace(/\s+/g, ' ')).toContain('Fenêtre persienne iroko');
    expect(documents).toEqual([200]);
    await page.getByTestId('fermer-apercu').click();
    await page.getByTestId('liste-module2').waitFor();
  });

  it('créances : la relance WhatsApp du téléphone est journalisée par le poste au nom du collaborateur', async () => {
    await commandeReussie(serveur, 'enregistrer_fiche', {
      table: 'personnel_atelier',
      fiche: { nom_complet: 'Mme Loubaki', telephone: '06 512 48 90' },
    });
    const commande = await commandeReussie<{ id: string }>(serveur, 'enregistrer_fiche', {
      table: 'commandes_menuiserie',
      fiche: { numero_commande: 'CMD-TEL-01', nom_client: 'Mme Loubaki', reste_a_payer: 85000, date_livraison: '01/12/2026' },
    });
    // Le lien wa.me s'ouvre dans une nouvelle page, jamais vers l'extérieur pendant l'essai.
    await telephone.route('https://wa.me/**', (r) => r.fulfill({ status: 200, contentType: 'text/plain', body: 'wa' }));
    await allerAccueil(page);
    await attendreTexte(page.getByTestId('valeur-reste-a-recouvrer'), '85 000 FCFA');
    await page.getByTestId('carte-reste-a-recouvrer').click();
    const ligne = page.getByTestId(`creance-${commande.id}`);
    await ligne.waitFor();
    const [wa] = await Promise.all([page.waitForEvent('popup'), ligne.getByRole('button', { name: 'Relancer sur WhatsApp' }).click()]);
    expect(new URL(wa.url()).pathname).toBe('/242065124890');
    await wa.close();
    await attendreTexte(ligne.getByTestId('derniere-relance'), /^Dernière relance : \d\d\/\d\d\/\d{4} à \d\d:\d\d$/);
    expect(await sql("SELECT json_extract(donnees, '$.utilisateur') || '|' || json_extract(donnees, '$.cible') || '|' || json_extract(donnees, '$.details') FROM journal WHERE json_extract(donnees, '$.action') = 'RELANCE_CLIENT'")).toBe(
      `awa|${commande.id}|numero_commande=CMD-TEL-01;reste=85000`,
    );
    await capturer(page, 'creances');
    // Retour à la liste du catalogue pour la suite du parcours.
    await allerAccueil(page);
    await ouvrirCatalogue(page);
  });

  it('hors ligne : deux enregistrements en file, compteur 2, gardés au rechargement, écrits une seule fois au retour', async () => {
    await telephone.setOffline(true);
    await creerOuvrage(page, 'OUV-002', 'Table basse wengé');
    await attendreTexte(page.getByTestId('statut-wifi-secondaire'), 'Hors ligne (brouillons locaux actifs)');
    await page.getByTestId('liste-module2').waitFor();
    await creerOuvrage(page, 'OUV-003', 'Lit double acajou');
    await page.getByTestId('liste-module2').waitFor();
    await attendreTexte(page.getByTestId('compteur-brouillons-wifi'), '· 2 opération(s) en attente');
    expect(await couleurBanniere(page)).toBe('rgb(180, 83, 9)');
    // Les fiches en attente restent visibles dans la liste.
    const liste = await texte(page.getByTestId('liste-module2'));
    expect(liste).toContain('Table basse wengé');
    expect(liste).toContain('Lit double acajou');
    await capturer(page, 'banniere-hors-ligne');
    const enFile = (await fileStockee(page)).map((m) => m.op_uuid);
    expect(enFile).toHaveLength(2);

    // Le réseau revient pour la page, pas encore pour les changements : rechargement.
    await page.route('**/api/wifi/mutate', (r) => r.abort('internetdisconnected'));
    await telephone.setOffline(false);
    await page.reload();
    await page.getByTestId('banniere-wifi-secondaire').waitFor();
    await attendreTexte(page.getByTestId('compteur-brouillons-wifi'), '· 2 opération(s) en attente');
    expect((await fileStockee(page)).map((m) => m.op_uuid)).toEqual(enFile);
    await expect(nombreOuvrages('Table basse wengé')).resolves.toBe('0');

    await page.unroute('**/api/wifi/mutate');
    await page.getByTestId('compteur-brouillons-wifi').waitFor({ state: 'detached', timeout: 10_000 });
    await attendreTexte(page.getByTestId('statut-wifi-secondaire'), 'Connecté au Wi-Fi équipe');
    expect(await fileStockee(page)).toEqual([]);
    await poste.getByText('Lit double acajou').first().waitFor({ timeout: 5000 });
    // Quelques échanges de plus : chaque fiche reste écrite une fois, créée une fois au journal.
    await attendreEchanges(page, '/api/wifi/snapshot', 2);
    for (const d of ['Table basse wengé', 'Lit double acajou']) await expect(nombreOuvrages(d)).resolves.toBe('1');
    for (const op of enFile) {
      await expect(sql(`SELECT count(*) FROM catalogue_ouvrages WHERE json_extract(donnees, '$.op_uuid') = '${op}'`)).resolves.toBe('1');
    }
    await expect(
      sql("SELECT count(*) FROM journal WHERE json_extract(donnees, '$.utilisateur') = 'awa' AND json_extract(donnees, '$.action') = 'CREATION'"),
    ).resolves.toBe('3');
  });

  it('conflit des deux côtés : la boîte survit au rechargement et à « Reporter », la version locale l’emporte', async () => {
    const id = await sql("SELECT id FROM catalogue_ouvrages WHERE json_extract(donnees, '$.designation') = 'Fenêtre persienne iroko'");
    // Le rechargement précédent a rouvert l'accueil.
    await ouvrirCatalogue(page);
    await page.getByRole('row').filter({ hasText: 'Fenêtre persienne iroko' }).getByTestId('btn-actions-ligne-module2').click();
    await page.getByTestId('modifier-ligne-module2').click();
    await page.getByTestId('champ-designation').fill('Fenêtre persienne iroko — vernis mat');
    // Pendant ce temps, le poste modifie la même fiche ; son instantané part aussitôt.
    // Sans son op_uuid : le magasin prendrait la même opération pour déjà appliquée.
    const { op_uuid: _op, ...fiche } = JSON.parse(await sql(`SELECT donnees FROM catalogue_ouvrages WHERE id = '${id}'`)) as Record<string, unknown>;
    await commandeReussie(serveur, 'enregistrer_fiche', { table: 'catalogue_ouvrages', fiche: { ...fiche, designation: 'Fenêtre persienne iroko — vernis satiné' }, formation: false });
    const jeton = await page.evaluate(() => sessionStorage.getItem('korvan-wifi-secondary-token'));
    await expect
      .poll(
        async () => {
          const r = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, { headers: { Authorization: `Bearer ${jeton}` } });
          const j = (await r.json()) as { tables?: Record<string, Array<Record<string, unknown>>> };
          return j.tables?.catalogue_ouvrages?.find((f) => f.id === id)?.designation;
        },
        { timeout: 6000, interval: 200 },
      )
      .toBe('Fenêtre persienne iroko — vernis satiné');
    await page.getByTestId('bouton-enregistrer').click();
    const boite = page.getByTestId('modal-conflits-sync');
    await boite.waitFor();
    expect(await texte(page.getByTestId('badge-conflit-sync'))).toBe('Conflit Wi-Fi (HTTP 409)');
    await capturer(page, 'conflit');

    await page.reload();
    await page.getByTestId('banniere-wifi-secondaire').waitFor();
    await boite.waitFor();
    const tableau = await texte(boite);
    expect(tableau).toContain('vernis mat');
    expect(tableau).toContain('vernis satiné');
    // « Reporter » ferme la boîte sans perdre le conflit : la bannière la rouvre.
    await page.getByTestId('conflit-reporter').click();
    await attendreTexte(page.getByTestId('btn-conflits-wifi'), 'Conflits (1)');
    await page.getByTestId('btn-conflits-wifi').click();
    await boite.waitFor();
    await page.getByTestId('conflit-garder-local').click();
    await boite.waitFor({ state: 'detached' });
    expect(await page.evaluate(() => localStorage.getItem('korvan-wifi-conflits-en-attente'))).toBeNull();
    await expect
      .poll(() => sql(`SELECT json_extract(donnees, '$.designation') FROM catalogue_ouvrages WHERE id = '${id}'`), { timeout: 6000, interval: 200 })
      .toBe('Fenêtre persienne iroko — vernis mat');
  });

  it('le Propriétaire révoque l’appareil pendant son absence : déconnecté à son retour, la révocation dite, l’identifiant gardé', async () => {
    await telephone.setOffline(true);
    await poste.getByTestId('nav-equipe').click();
    await poste.getByTestId('revoquer-appareil-awa').click();
    // Une autre requête refusée retire du serveur la session révoquée pendant l'absence.
    const autre = await fetch(`http://127.0.0.1:${port}/api/wifi/snapshot`, { headers: { Authorization: `Bearer ${'0'.repeat(64)}` } });
    expect(autre.status).toBe(401);
    await telephone.setOffline(false);
    await page.getByTestId('ecran-rejoindre-equipe').waitFor({ timeout: 15_000 });
    await attendreTexte(page.getByTestId('erreur-rejoindre'), 'Session révoquée par le Propriétaire.');
    expect(await page.evaluate(() => sessionStorage.getItem('korvan-wifi-secondary-token'))).toBeNull();
    expect(await page.getByTestId('wifi-login-identifiant').inputValue()).toBe('awa');
    await capturer(page, 'revoque-retour');
    expect(erreursPage.filter((e) => !e.includes('Failed to load resource') && !e.includes('ERR_INTERNET_DISCONNECTED'))).toEqual([]);
  });

  it('connexion directe puis cinq minutes sans appui : déconnexion', async () => {
    const contexte = await navigateur.newContext({ viewport: TAILLES.etroit });
    try {
      const p = await contexte.newPage();
      await p.clock.install();
      await p.goto(`http://korvan-lan.test:${port}/`);
      await p.getByTestId('ecran-rejoindre-equipe').waitFor();
      await p.getByTestId('onglet-connexion-directe').click();
      await p.getByTestId('wifi-login-identifiant').fill('Awa');
      await p.getByTestId('wifi-login-mdp').fill(MDP_NOUVEAU);
      await p.getByTestId('wifi-login-pin').fill(PIN_NOUVEAU);
      expect(await texte(p.getByTestId('btn-connexion-collaborateur-wifi'))).toBe("Se connecter à l'équipe");
      await p.getByTestId('btn-connexion-collaborateur-wifi').click();
      await p.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 30_000 });
      await p.clock.fastForward('05:01');
      await p.getByTestId('ecran-rejoindre-equipe').waitFor({ timeout: 10_000 });
      await attendreTexte(p.getByTestId('erreur-rejoindre'), "Session Wi-Fi expirée après 5 minutes d'inactivité.");
      // La connexion reprend avec l'identifiant ; seuls les secrets sont à saisir, et le calcul
      // des empreintes montre sa progression.
      expect(await p.getByTestId('wifi-login-identifiant').inputValue()).toBe('awa');
      await p.getByTestId('wifi-login-mdp').fill(MDP_NOUVEAU);
      await p.getByTestId('wifi-login-pin').fill(PIN_NOUVEAU);
      await p.getByTestId('btn-connexion-collaborateur-wifi').click();
      await p.getByTestId('progression-empreinte').waitFor();
      await capturer(p, 'reconnexion-calcul');
      await p.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 30_000 });
    } finally {
      await contexte.close();
    }
  });

  it('le poste change d’adresse : le changement en attente est emporté vers la nouvelle et écrit une fois', async () => {
    const contexte = await navigateur.newContext({ viewport: TAILLES.etroit });
    const ancienne = `http://korvan-lan.test:${port}`;
    const nouvelle = `http://korvan-autre.test:${port}`;
    const connecter = async (p: Page) => {
      await p.getByTestId('onglet-connexion-directe').click();
      await p.getByTestId('wifi-login-identifiant').fill('awa');
      await p.getByTestId('wifi-login-mdp').fill(MDP_NOUVEAU);
      await p.getByTestId('wifi-login-pin').fill(PIN_NOUVEAU);
      await p.getByTestId('btn-connexion-collaborateur-wifi').click();
      await p.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 30_000 });
    };
    try {
      const p = await contexte.newPage();
      await p.goto(`${ancienne}/`);
      await p.getByTestId('ecran-rejoindre-equipe').waitFor();
      await connecter(p);
      await ouvrirCatalogue(p);
      await contexte.setOffline(true);
      await creerOuvrage(p, 'OUV-009', 'Armoire trois portes');
      await attendreTexte(p.getByTestId('compteur-brouillons-wifi'), '· 1 opération(s) en attente');
      await p.getByTestId('btn-deconnexion-wifi').click();
      await attendreTexte(p.getByTestId('erreur-rejoindre'), "Vous avez été déconnecté de l'équipe.");
      await attendreTexte(p.getByTestId('texte-file-wifi'), 'Elles seront envoyées au poste maître dès votre connexion.');
      await contexte.setOffline(false);

      // Le Propriétaire communique la nouvelle adresse : la file part avec elle.
      await p.getByTestId('input-nouvelle-adresse-wifi').fill(`korvan-autre.test:${port}/rejoindre-equipe`);
      await p.getByTestId('btn-transferer-file-wifi').click();
      await p.waitForURL(`${nouvelle}/rejoindre-equipe`);
      await attendreTexte(
        p.getByTestId('texte-file-wifi'),
        `Ces modifications ont été faites à l'adresse ${ancienne} : le poste maître a changé d'adresse. Connectez-vous ici, elles seront envoyées aussitôt.`,
      );
      expect(await fileStockee(p)).toHaveLength(1);
      await capturer(p, 'nouvelle-adresse');
      await connecter(p);
      await p.getByTestId('compteur-brouillons-wifi').waitFor({ state: 'detached', timeout: 10_000 });
      await expect.poll(() => nombreOuvrages('Armoire trois portes'), { timeout: 5000, interval: 200 }).toBe('1');
      // Rechargée, la nouvelle page ne réimporte rien : le fragment a été ôté de l'adresse.
      await p.reload();
      await p.getByTestId('banniere-wifi-secondaire').waitFor();
      await attendreEchanges(p, '/api/wifi/snapshot', 2);
      expect(await fileStockee(p)).toEqual([]);
      await expect(nombreOuvrages('Armoire trois portes')).resolves.toBe('1');
    } finally {
      await contexte.close();
    }
  });
});

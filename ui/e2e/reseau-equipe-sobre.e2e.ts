// Parcours d'un réseau d'équipe sobre : un téléphone au repos ne ramène presque rien à chaque
// rafraîchissement ; un changement ne fait voyager que lui ; un champ démesuré est refusé sans
// rien écrire ; le programme relancé reprend son port et le téléphone continue sans se
// reconnecter. Le collaborateur se connecte par l'API (empreintes de node:crypto) et le
// téléphone reçoit son jeton comme après une connexion.
import { execFile } from 'node:child_process';
import { pbkdf2Sync, randomBytes, randomInt } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page, Response } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { FICHIER_BASE } from '@e2e/outils/base-essai';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, PATRON, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-e2e-reseau-sobre-0123456789';
let serveur: ServeurKorvan;
let navigateur: Navigateur;
let poste: Page;
let telephone: Page;
let dossierDonnees = '';
let donneesLocales = '';
let urlBase = '';
let jetonCollaborateur = '';
let portPrepare = 0;

const empreinte = (secret: string, selHex: string) => pbkdf2Sync(secret, Buffer.from(selHex, 'hex'), 600_000, 32, 'sha256').toString('hex');

async function api(chemin: string, corps?: unknown, jeton?: string): Promise<{ statut: number; json: Record<string, unknown> }> {
  const r = await fetch(`${urlBase}${chemin}`, {
    method: corps === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) },
    ...(corps === undefined ? {} : { body: JSON.stringify(corps) }),
  });
  return { statut: r.status, json: (await r.json()) as Record<string, unknown> };
}

async function sql(requete: string): Promise<string> {
  const { stdout } = await promisify(execFile)('sqlite3', ['-readonly', path.join(dossierDonnees, FICHIER_BASE), requete]);
  return stdout.trim();
}

const estRafraichissement = (r: Response) => new URL(r.url()).pathname === '/api/wifi/snapshot';

// Octets reçus sur le fil pour une réponse : tête et corps tels que transmis (compressé compris).
async function octetsRecus(r: Response): Promise<number> {
  await r.finished();
  const tailles = await r.request().sizes();
  return tailles.responseHeadersSize + tailles.responseBodySize;
}

// Un port libre que rien d'autre sur la machine ne demande : ni 47820 et les suivants (ceux des
// autres suites et de la CI), ni la plage des ports que le système attribue (32768 et plus).
async function portHorsDesAutres(): Promise<number> {
  for (;;) {
    const port = randomInt(20_000, 32_000);
    const libre = await new Promise<boolean>((resoudre) => {
      const essai = createServer();
      essai.once('error', () => resoudre(false));
      essai.listen(port, '0.0.0.0', () => essai.close(() => resoudre(true)));
    });
    if (libre) return port;
  }
}

// Le fichier d'état comme un lancement précédent l'aurait laissé, réduit au port de sa dernière
// écoute : le programme reprend ce port dès son premier lancement, et personne ne le lui prend
// pendant la relance.
async function preparerPortWifi(): Promise<void> {
  portPrepare = await portHorsDesAutres();
  // Dossier du fichier : données locales, « KORVAN », identifiant de l'application.
  const dossier = path.join(donneesLocales, 'KORVAN', 'com.korvan.tavelor');
  await mkdir(dossier, { recursive: true });
  await writeFile(path.join(dossier, 'wifi_state.json'), JSON.stringify({ port: portPrepare }));
}

async function lancer(): Promise<void> {
  serveur = await lancerServeur(JETON, { dossierDonnees, env: { KORVAN_ADRESSE_LAN: '127.0.0.1', LOCALAPPDATA: donneesLocales } });
}

async function allumerWifi(): Promise<string> {
  await poste.getByTestId('nav-equipe').click();
  await poste.getByTestId('ecran-equipe').waitFor();
  await poste.getByTestId('btn-toggle-wifi').click();
  const badge = await attendreTexte(poste.getByTestId('badge-serveur-wifi'), /^Actif · http:\/\/127\.0\.0\.1:\d+$/);
  return badge.replace('Actif · ', '');
}

beforeAll(async () => {
  dossierDonnees = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-sobre-donnees-'));
  donneesLocales = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-sobre-locales-'));
  await preparerPortWifi();
  await lancer();
  navigateur = await lancerNavigateur();
  poste = await ouvrirOnglet(navigateur, serveur);
  await creerProprietaire(poste);
  await poste.getByTestId('nav-equipe').click();
  await poste.getByTestId('ecran-equipe').waitFor();
  await poste.getByTestId('collab-nom').fill('Awa Mbemba');
  await poste.getByTestId('collab-id').fill('awa');
  await poste.getByTestId('collab-role').selectOption('gestionnaire');
  await poste.getByTestId('collab-mdp').fill('secret1');
  await poste.getByTestId('collab-pin').fill('246802');
  await poste.getByTestId('btn-creer-collab').click();
  const code = /Invitation (\d{6})/.exec(await attendreTexte(poste.getByTestId('message-equipe'), /^Collaborateur créé/))![1]!;
  urlBase = await allumerWifi();

  expect((await api('/api/wifi/rejoindre', { code })).statut).toBe(200);
  const sel = (await api('/api/wifi/salt?identifiant=awa')).json.sel_hex as string;
  const nouveauSel = randomBytes(16).toString('hex');
  const connexion = await api('/api/wifi/login', {
    identifiant: 'awa',
    pin_hash_hex: empreinte('246802', sel),
    mot_de_passe_hash_hex: empreinte('secret1', sel),
    code_invite: code,
    device_label: 'Tecno Spark',
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: empreinte('135791', nouveauSel),
    nouveau_mdp_hash_hex: empreinte('atelier9', nouveauSel),
  });
  expect(connexion.statut).toBe(200);
  jetonCollaborateur = connexion.json.token as string;

  telephone = await navigateur.contexte.newPage();
  await telephone.setViewportSize({ width: 360, height: 780 });
  await telephone.addInitScript((jeton) => sessionStorage.setItem('korvan-wifi-secondary-token', jeton), jetonCollaborateur);
}, 120_000);

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  for (const d of [dossierDonnees, donneesLocales]) if (d) await rm(d, { recursive: true, force: true });
});

describe('réseau d’équipe sobre', () => {
  it('premier chargement compressé, puis chaque rafraîchissement au repos pèse moins d’un Ko', async () => {
    const erreurs = releverErreurs(telephone);
    const premier = telephone.waitForResponse(estRafraichissement);
    await telephone.goto(`${urlBase}/`);
    await telephone.getByTestId('banniere-wifi-secondaire').waitFor({ timeout: 20_000 });
    expect((await premier).headers()['content-encoding']).toBe('gzip');
    await attendreTexte(telephone.getByTestId('statut-wifi-secondaire'), 'Connecté au Wi-Fi équipe');

    // Le premier accès personnalisé sur le téléphone revient au poste puis au miroir : une
    // réponse ou deux portent encore ce changement ; ensuite, le repos.
    let repos = 0;
    for (let i = 0; i < 6 && repos < 2; i++) {
      const r = await telephone.waitForResponse((x) => estRafraichissement(x) && x.url().includes('depuis='), { timeout: 15_000 });
      if (((await r.json()) as Record<string, unknown>).inchange !== true) continue;
      const octets = await octetsRecus(r);
      console.log(`Rafraîchissement au repos : ${octets} octets (tête et corps)`);
      expect(octets).toBeLessThanOrEqual(1024);
      repos += 1;
    }
    expect(repos).toBe(2);
    expect(erreurs).toEqual([]);
  });

  it('une fiche changée ne fait voyager qu’elle ; un champ de 3,9 Mo est refusé sans rien écrire', async () => {
    const delta = telephone.waitForResponse(
      async (x) => estRafraichissement(x) && x.url().includes('depuis=') && (await x.text()).includes('CMD-SOBRE-001'),
      { timeout: 15_000 },
    );
    const envoi = await api(
      '/api/wifi/mutate',
      { type: 'upsert', table: 'commandes_menuiserie', op_uuid: 'op-sobre-1', record: { id: 'sobre-1', numero_commande: 'CMD-SOBRE-001', nom_client: 'Client Ngoma' } },
      jetonCollaborateur,
    );
    expect(envoi.statut).toBe(200);
    const r = await delta;
    const corps = (await r.json()) as { fiches?: Record<string, unknown[]>; tables?: unknown };
    expect(corps.tables).toBeUndefined();
    expect(corps.fiches?.commandes_menuiserie).toHaveLength(1);
    const octets = await octetsRecus(r);
    console.log(`Rafraîchissement après une fiche changée : ${octets} octets`);
    expect(octets).toBeLessThanOrEqual(5 * 1024);

    const lourd = await api(
      '/api/wifi/mutate',
      { type: 'upsert', table: 'commandes_menuiserie', op_uuid: 'op-sobre-lourd', record: { id: 'sobre-lourd', notes: 'x'.repeat(3_900_000) } },
      jetonCollaborateur,
    );
    expect(lourd).toEqual({ statut: 400, json: { ok: false, erreur: 'Champ « notes » trop long : 3900000 caractères, au plus 20000.' } });
    await expect(sql("SELECT count(*) FROM commandes_menuiserie WHERE id = 'sobre-lourd'")).resolves.toBe('0');
    await expect.poll(() => sql("SELECT count(*) FROM commandes_menuiserie WHERE id = 'sobre-1'"), { timeout: 5000, interval: 200 }).toBe('1');
  });

  it('le programme relancé reprend son port : le téléphone continue avec sa session', async () => {
    const port = new URL(urlBase).port;
    expect(port).toBe(String(portPrepare));
    await serveur.arreter();
    await lancer();
    await poste.goto(serveur.adresse);
    await deverrouiller(poste, PATRON.identifiant, PATRON.pin);
    await poste.getByTestId('accueil').waitFor();
    const nouvelle = await allumerWifi();
    expect(new URL(nouvelle).port).toBe(port);

    // Le téléphone, resté ouvert, rafraîchit à la même adresse et reçoit tout (révision d'un
    // autre lancement), puis de nouveau presque rien.
    const complet = await telephone.waitForResponse(
      async (x) => estRafraichissement(x) && x.status() === 200 && (await x.text()).includes('"tables"'),
      { timeout: 20_000 },
    );
    expect(complet.status()).toBe(200);
    await attendreTexte(telephone.getByTestId('statut-wifi-secondaire'), 'Connecté au Wi-Fi équipe');
    const repos = await telephone.waitForResponse((x) => estRafraichissement(x) && x.url().includes('depuis='), { timeout: 15_000 });
    expect(((await repos.json()) as Record<string, unknown>).inchange).toBe(true);
    await expect(telephone.getByTestId('ecran-rejoindre-equipe').count()).resolves.toBe(0);
    expect(await texte(telephone.getByTestId('banniere-wifi-secondaire'))).toContain('Awa Mbemba');
    await telephone.screenshot({ path: '/tmp/reseau-sobre-telephone-360.png' });
  }, 90_000);
});

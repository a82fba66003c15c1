// Parcours du réseau local côté poste : le Propriétaire allume le serveur depuis l'écran Équipe ;
// un collaborateur, simulé par de simples requêtes HTTP (empreintes calculées par node:crypto),
// rejoint, personnalise ses secrets et envoie une fiche. Le cycle du cœur l'écrit : la base
// (relue par sqlite3 -readonly) la tient avec une entrée de journal au nom du collaborateur, la
// liste du poste la montre sans rechargement ; la révocation de l'appareil ferme sa session.
import { execFile } from 'node:child_process';
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ouvrirModule } from '@e2e/modules/outils-modules';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, ouvrirOnglet, texte } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';
import { FICHIER_BASE } from '@e2e/outils/base-essai';
import { attendreEchanges, cheminCommande } from '@e2e/outils/echanges';

const JETON = 'jeton-e2e-reseau-local-0123456789';
let serveur: ServeurKorvan;
let navigateur: Navigateur;
let page: Page;
// Données locales du programme (fichier d'état du serveur, sessions gardées) propres au parcours.
let donneesLocales = '';

beforeAll(async () => {
  donneesLocales = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-reseau-local-'));
  serveur = await lancerServeur(JETON, { env: { KORVAN_ADRESSE_LAN: '127.0.0.1', LOCALAPPDATA: donneesLocales } });
  navigateur = await lancerNavigateur();
  page = await ouvrirOnglet(navigateur, serveur);
  await creerProprietaire(page);
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  if (donneesLocales) await rm(donneesLocales, { recursive: true, force: true });
});

const empreinte = (secret: string, selHex: string) => pbkdf2Sync(secret, Buffer.from(selHex, 'hex'), 600_000, 32, 'sha256').toString('hex');

async function api(urlBase: string, chemin: string, corps: unknown, jeton?: string): Promise<{ statut: number; json: Record<string, unknown> }> {
  const r = await fetch(`${urlBase}${chemin}`, {
    method: corps === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json', ...(jeton ? { Authorization: `Bearer ${jeton}` } : {}) },
    ...(corps === undefined ? {} : { body: JSON.stringify(corps) }),
  });
  return { statut: r.status, json: (await r.json()) as Record<string, unknown> };
}

async function sql(requete: string): Promise<string> {
  const { stdout } = await promisify(execFile)('sqlite3', ['-readonly', path.join(serveur.dossierDonnees, FICHIER_BASE), requete]);
  return stdout.trim();
}

describe('réseau local, côté poste', () => {
  it('un collaborateur rejoint et envoie une fiche : le cycle du cœur l’écrit et la liste la montre ; la révocation le déconnecte', async () => {
    const erreurs = releverErreurs(page);
    await page.getByTestId('nav-equipe').click();
    await page.getByTestId('ecran-equipe').waitFor();
    await expect(texte(page.getByTestId('badge-serveur-wifi'))).resolves.toBe('Serveur Wi-Fi arrêté');
    await page.getByTestId('collab-nom').fill('Awa Mbemba');
    await page.getByTestId('collab-id').fill('awa');
    await page.getByTestId('collab-mdp').fill('secret1');
    await page.getByTestId('collab-pin').fill('246802');
    await page.getByTestId('btn-creer-collab').click();
    const cree = await attendreTexte(page.getByTestId('message-equipe'), /^Collaborateur créé/);
    const code = /Invitation (\d{6})/.exec(cree)![1]!;

    await page.getByTestId('btn-toggle-wifi').click();
    const badge = await attendreTexte(page.getByTestId('badge-serveur-wifi'), /^Actif · http:\/\/127\.0\.0\.1:\d+$/);
    const urlBase = badge.replace('Actif · ', '');
    await expect(texte(page.getByTestId('message-equipe'))).resolves.toBe(
      `Partage Wi-Fi local actif sur ${urlBase}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    );
    await expect(texte(page.getByTestId('lien-invitation-genere'))).resolves.toBe(`${urlBase}/rejoindre-equipe?invite=${code}`);
    await expect(texte(page.getByTestId('appareils-wifi'))).resolves.toContain('Aucun collaborateur connecté pour le moment.');
    await page.screenshot({ path: '/tmp/reseau-local-1280.png', fullPage: true });

    // Le collaborateur : invitation, sel, connexion de premier accès avec ses nouveaux secrets.
    expect((await api(urlBase, '/api/wifi/rejoindre', { code })).statut).toBe(200);
    const sel = (await api(urlBase, '/api/wifi/salt?identifiant=awa', undefined)).json.sel_hex as string;
    const nouveauSel = randomBytes(16).toString('hex');
    const connexion = await api(urlBase, '/api/wifi/login', {
      identifiant: 'Awa',
      pin_hash_hex: empreinte('246802', sel),
      mot_de_passe_hash_hex: empreinte('secret1', sel),
      code_invite: code,
      device_label: 'Tecno Spark',
      nouveau_sel_hex: nouveauSel,
      nouveau_pin_hash_hex: empreinte('135791', nouveauSel),
      nouveau_mdp_hash_hex: empreinte('atelier9', nouveauSel),
    });
    expect(connexion.statut).toBe(200);
    const jeton = connexion.json.token as string;

    // L'appareil paraît dans la table, le compte est « Personnalisé » au cycle suivant.
    await attendreTexte(page.getByTestId('appareil-awa'), /Awa Mbemba \(awa\).*Tecno Spark/);
    await attendreTexte(page.getByTestId('compte-awa'), /Personnalisé/);

    await ouvrirModule(page, 'module1');
    const envoi = Date.now();
    const mutation = await api(
      urlBase,
      '/api/wifi/mutate',
      { type: 'upsert', table: 'commandes_menuiserie', op_uuid: 'op-e2e-1', record: { id: 'wifi-1', numero_commande: 'CMD-WIFI-001', nom_client: 'Client Wi-Fi Ngoma' } },
      jeton,
    );
    expect(mutation.statut).toBe(200);
    await expect
      .poll(() => sql("SELECT json_extract(donnees, '$.version_enregistrement') FROM commandes_menuiserie WHERE id = 'wifi-1'"), { timeout: 4000, interval: 200 })
      .toBe('1');
    expect(Date.now() - envoi).toBeLessThan(4000);
    await expect(
      sql("SELECT json_extract(donnees, '$.action') || ' ' || json_extract(donnees, '$.cible') FROM journal WHERE json_extract(donnees, '$.utilisateur') = 'awa'"),
    ).resolves.toBe('CREATION commandes_menuiserie:wifi-1');
    await expect(sql("SELECT json_extract(donnees, '$.premier_acces') FROM comptes WHERE json_extract(donnees, '$.identifiant') = 'awa'")).resolves.toBe('0');
    await page.getByText('Client Wi-Fi Ngoma').first().waitFor({ timeout: 5000 });

    // Révocation depuis la table des appareils : la requête suivante répond 401.
    await page.getByTestId('nav-equipe').click();
    await page.getByTestId('revoquer-appareil-awa').click();
    await attendreTexte(page.getByTestId('message-equipe'), 'Appareil « awa (Tecno Spark) » déconnecté et révoqué immédiatement.');
    await expect(page.getByTestId('appareil-awa').count()).resolves.toBe(0);
    expect((await api(urlBase, '/api/wifi/snapshot', undefined, jeton)).statut).toBe(401);
    await expect(sql("SELECT count(*) FROM journal WHERE json_extract(donnees, '$.action') = 'REVOCATION_APPAREIL_WIFI'")).resolves.toBe('1');
    // Le cycle suivant ne la ramène pas : deux relectures complètes de l'état du serveur.
    await attendreEchanges(page, cheminCommande('etat_serveur_wifi'), 2);
    await expect(page.getByTestId('appareil-awa').count()).resolves.toBe(0);

    await page.getByTestId('btn-toggle-wifi').click();
    await attendreTexte(page.getByTestId('badge-serveur-wifi'), 'Serveur Wi-Fi arrêté');
    await expect(
      sql(
        "SELECT group_concat(a, ',') FROM (SELECT json_extract(donnees, '$.action') AS a FROM journal WHERE a LIKE '%WIFI_LOCAL' ORDER BY rowid)",
      ),
    ).resolves.toBe('DEMARRAGE_WIFI_LOCAL,ARRET_WIFI_LOCAL');
    expect(erreurs).toEqual([]);
  });
});

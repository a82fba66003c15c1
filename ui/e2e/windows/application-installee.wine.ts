// Parcours de l'application installée dans un préfixe Wine neuf (préparé par
// scripts/windows/essai_installateur.sh), pour un utilisateur Windows « Hélène Dupont » (accent
// et espace dans le dossier du profil). Le programme est lancé sans argument, comme par son
// raccourci ; Chromium (sans tête) ouvre l'adresse que le programme a donnée au navigateur.
//   1. Sans Edge (rien dans App Paths, puis une clé qui nomme un Edge disparu) : le navigateur
//      par défaut du préfixe, un script d'essai qui note l'adresse ; le port voulu est déjà
//      pris, le programme en prend un autre et le dit. Création du Propriétaire et d'une fiche ; second lancement : même instance ;
//      fermeture de la fenêtre : fin du programme dans la grâce ; base intacte.
//   2. Edge inscrit (un msedge.exe d'essai qui note ses arguments) : fenêtre d'application,
//      profil d'Edge sous LOCALAPPDATA ; la fenêtre fermée pendant un long enregistrement.
//   3. Le programme tué pendant une écriture, puis relancé : rien à moitié écrit,
//      rien de confirmé perdu, base et chaîne du journal intactes.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { createServer, type Server } from 'node:net';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import { message, ouvrirModule, texteCompte } from '@e2e/modules/outils-modules';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { creerProprietaire, deverrouiller } from '@e2e/outils/parcours';

const prefixe = process.env.KORVAN_ESSAI_PREFIXE ?? '';
const fichierAdresses = process.env.KORVAN_ESSAI_ADRESSES ?? '';
const programme = process.env.KORVAN_ESSAI_PROGRAMME ?? '';
const base = process.env.KORVAN_ESSAI_BASE ?? '';
const donnees = process.env.KORVAN_ESSAI_DONNEES ?? '';
const utilisateur = process.env.USER ?? '';
const wine = '/usr/lib/wine/wine64';
const fichierEdge = path.join(prefixe, 'drive_c', 'edge-appels.txt');
const EDGE = 'C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe';

const PIN = '246810';
const LOT = 1000;
const TABLE_CAISSE = 'caisse_menuiserie';

interface Lancement {
  processus: ChildProcess;
  sortie: () => string;
  fin: Promise<number | null>;
}

function lancerProgramme(...args: string[]): Lancement {
  const processus = spawn(wine, [programme, ...args], {
    env: { ...process.env, WINEPREFIX: prefixe, WINEDEBUG: '-all' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  actifs.push(processus);
  let sortie = '';
  processus.stdout!.setEncoding('utf8').on('data', (m: string) => (sortie += m));
  processus.stderr!.setEncoding('utf8').on('data', (m: string) => (sortie += m));
  const fin = new Promise<number | null>((resoudre) => processus.once('exit', (code) => resoudre(code)));
  return { processus, sortie: () => sortie, fin };
}

function lignes(fichier: string): string[] {
  return existsSync(fichier) ? readFileSync(fichier, 'utf8').split('\n').filter((l) => l !== '') : [];
}

/** Adresses reçues par le navigateur par défaut du préfixe. */
const adressesParDefaut = () => lignes(fichierAdresses).filter((l) => l.startsWith('http://127.0.0.1:'));
/** Lancements de l'Edge d'essai, chacun la liste de ses arguments. */
const lancementsEdge = () => lignes(fichierEdge).map((l) => l.split('\t'));

async function attendre<T>(lire: () => T[], rang: number, quoi: string, delaiMs = 90_000): Promise<T> {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    const vus = lire();
    if (vus.length > rang) return vus[rang]!;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`${quoi} n° ${rang + 1} jamais reçu`);
}

/** Le texte finit par paraître sur la sortie du programme (tubes lus au fil de l'eau). */
async function attendreSortie(lancement: Lancement, texte: string, delaiMs = 30_000): Promise<void> {
  const fin = Date.now() + delaiMs;
  while (!lancement.sortie().includes(texte)) {
    if (Date.now() > fin) throw new Error(`« ${texte} » absent de la sortie du programme :\n${lancement.sortie()}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function finDans(fin: Promise<number | null>, delaiMs: number): Promise<{ code: number | null; ms: number } | null> {
  const debut = Date.now();
  const code = await Promise.race([fin, new Promise<'delai'>((r) => setTimeout(() => r('delai'), delaiMs))]);
  return code === 'delai' ? null : { code, ms: Date.now() - debut };
}

function sqlite(requete: string): string {
  return execFileSync('sqlite3', [base, requete], { encoding: 'utf8' }).trim();
}

/** Un port de la boucle locale tenu par l'essai : le programme qui le veut doit en prendre un autre. */
async function tenirUnPort(): Promise<{ port: number; serveur: Server }> {
  const serveur = createServer();
  await new Promise<void>((ok, ko) => {
    serveur.once('error', ko);
    serveur.listen(0, '127.0.0.1', () => ok());
  });
  const adresse = serveur.address();
  if (adresse === null || typeof adresse === 'string') throw new Error('port non tenu');
  return { port: adresse.port, serveur };
}

function fichesCaisse(debut: number): Record<string, unknown>[] {
  return Array.from({ length: LOT }, (_, k) => ({
    numero_piece: `CAI-${String(debut + k).padStart(6, '0')}`,
    date_operation: `${String(1 + (k % 28)).padStart(2, '0')}/03/2026`,
    type_operation: 'Achat planches scierie & panneaux',
    libelle_operation: `Planches ${debut + k}`,
    mode_paiement: 'Espèces',
    montant_entree: 0,
    montant_sortie: 1000 + (k % 50) * 500,
    statut: 'Validé',
  }));
}

/** Jeton de session que la page a reçu en échange de celui de l'adresse. */
async function jetonSession(page: Page): Promise<string> {
  const jeton = await page.evaluate(() => sessionStorage.getItem('korvan-jeton-serve'));
  expect(jeton).toMatch(/^[0-9a-f]{64}$/);
  return jeton!;
}

async function commande<T>(origine: string, jeton: string, nom: string, args: unknown): Promise<T> {
  const reponse = await fetch(`${origine}/__korvan/commande/${nom}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': jeton },
    body: JSON.stringify(args),
  });
  const corps = (await reponse.json()) as { ok: boolean; resultat?: T; erreur?: string };
  if (!corps.ok) throw new Error(`${nom} : ${corps.erreur}`);
  return corps.resultat as T;
}

/** App Paths de msedge.exe pour la machine, comme l'installation d'Edge l'écrit. */
function inscrireEdge(chemin: string): void {
  execFileSync(wine, ['reg', 'add', 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\msedge.exe', '/ve', '/d', chemin, '/f'], {
    env: { ...process.env, WINEPREFIX: prefixe, WINEDEBUG: '-all' },
    stdio: 'ignore',
  });
}

const origineDe = (adresse: string) => adresse.slice(0, adresse.indexOf('/#'));

const actifs: ChildProcess[] = [];
let navigateur: Navigateur | undefined;

async function fermerNavigateur(): Promise<void> {
  await navigateur?.fermer();
  navigateur = undefined;
}

async function ouvrirFenetre(adresse: string): Promise<Page> {
  navigateur ??= await lancerNavigateur();
  const page = await navigateur.contexte.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(adresse);
  return page;
}

/** Fin du programme après la fermeture de ses fenêtres : présence rendue, puis la grâce (et
 *  la fin d'une commande reçue : sous forte charge, un lot de 1000 fiches prend 15 s sous Wine). */
async function fermerEtAttendreLaFin(lancement: Lancement): Promise<number> {
  const fermeture = Date.now();
  await fermerNavigateur();
  const fin = await finDans(lancement.fin, 120_000);
  expect(fin, lancement.sortie()).not.toBeNull();
  expect(fin!.code, lancement.sortie()).toBe(0);
  return Date.now() - fermeture;
}

afterAll(async () => {
  await fermerNavigateur();
  for (const p of actifs) if (p.exitCode === null && p.signalCode === null) p.kill('SIGKILL');
});

describe.runIf(prefixe !== '')('application installée sous Wine', () => {
  it('sans Edge, port voulu pris : premier lancement, seconde instance, fermeture', async () => {
    const tenu = await tenirUnPort();
    try {
      const premier = lancerProgramme('--port', String(tenu.port));
      const adresse = await attendre(adressesParDefaut, 0, 'adresse du navigateur par défaut');
      expect(adresse).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/#jeton=[0-9a-f]{64}$/);
      const origine = origineDe(adresse);
      expect(origine).not.toBe(`http://127.0.0.1:${tenu.port}`);
      await attendreSortie(premier, `Le port ${tenu.port} est déjà pris par un autre programme : KORVAN Tavelor écoute sur le port ${origine.split(':')[2]}`);
      await attendreSortie(premier, 'Fenêtre ouverte par navigateur par défaut');

      const page = await ouvrirFenetre(adresse);
      const erreurs = releverErreurs(page);
      await page.getByTestId('ecran-creation-proprietaire').waitFor({ timeout: 60_000 });
      // Le jeton a quitté l'adresse (et l'historique) ; il a été échangé contre la session.
      expect(page.url()).toBe(`${origine}/`);
      await creerProprietaire(page, { identifiant: 'Patron', pin: PIN });
      await ouvrirModule(page, 'module1');
      await page.getByTestId('ajouter-module1').click();
      await page.getByTestId('champ-nom_client').fill('Famille Moukala');
      await page.getByTestId('champ-quantite').fill('2');
      await page.getByTestId('champ-prix_unitaire').pressSequentially('45000');
      await page.getByTestId('champ-montant_verse').fill('50000');
      await page.getByTestId('calendrier-date_livraison').click();
      const calendrier = page.getByTestId('calendrier-popover-date_livraison');
      await page.getByTestId('cal-annee-date_livraison').selectOption('2027');
      await page.getByTestId('cal-mois-date_livraison').selectOption({ label: 'Mars' });
      await calendrier.getByRole('button', { name: '12', exact: true }).click();
      await page.getByTestId('bouton-enregistrer').click();
      await page.getByTestId('liste-module1').waitFor();
      expect(await message(page)).toBe('Enregistrement créé avec succès.');
      if (process.env.KORVAN_CAPTURES) await page.screenshot({ path: `${process.env.KORVAN_CAPTURES}/wine-fiche-creee.png` });

      // L'adresse rouverte depuis l'historique dans un autre onglet : jeton déjà usé, refus en français.
      const historique = await navigateur!.contexte.newPage();
      await historique.goto(adresse);
      await historique.getByText('Cette adresse a déjà servi ou a expiré').first().waitFor({ timeout: 30_000 });
      await historique.close();

      // Edge désinstallé qui a laissé sa clé : le programme inscrit n'existe pas, repli encore.
      inscrireEdge('C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\désinstallé\\msedge.exe');
      // Second lancement : il demande une fenêtre à l'instance en cours et s'arrête aussitôt.
      const second = lancerProgramme();
      const finSecond = await finDans(second.fin, 60_000);
      expect(finSecond, second.sortie()).not.toBeNull();
      expect(finSecond!.code, second.sortie()).toBe(0);
      const adresse2 = await attendre(adressesParDefaut, 1, 'adresse du navigateur par défaut');
      expect(lancementsEdge()).toEqual([]);
      await expect.poll(() => premier.sortie().split('Fenêtre ouverte par navigateur par défaut').length - 1, { timeout: 30_000 }).toBe(2);
      expect(adresse2).not.toBe(adresse);
      expect(premier.processus.exitCode).toBeNull();
      // Même instance, même base : le Propriétaire existe, la nouvelle fenêtre demande le PIN.
      const page2 = await ouvrirFenetre(adresse2);
      await deverrouiller(page2, 'Patron', PIN);
      await ouvrirModule(page2, 'module1');
      await expect.poll(() => texteCompte(page2, 'module1'), { timeout: 30_000 }).toBe('1 élément');
      expect(erreurs).toEqual([]);

      const duree = await fermerEtAttendreLaFin(premier);
      console.log(`Fin du programme ${duree} ms après la fermeture de la fenêtre`);
      // Présence tenue au plus 3 s, puis 10 s de grâce, plus le démarrage de l'arrêt sous Wine.
      expect(duree).toBeGreaterThanOrEqual(9_000);
      expect(duree).toBeLessThan(25_000);
      expect(sqlite('PRAGMA integrity_check;')).toBe('ok');
    } finally {
      await new Promise((r) => tenu.serveur.close(r));
    }
  });

  it('Edge inscrit : fenêtre d’application, profil sous LOCALAPPDATA ; fenêtre fermée pendant un long enregistrement', async () => {
    inscrireEdge(EDGE);
    const lancement = lancerProgramme();
    const args = await attendre(lancementsEdge, 0, 'lancement d’Edge');
    await attendreSortie(lancement, 'Fenêtre ouverte par Microsoft Edge');
    const app = args.find((a) => a.startsWith('--app='))?.slice('--app='.length) ?? '';
    expect(app).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/#jeton=[0-9a-f]{64}$/);
    // Le dossier du profil, accent et espace compris, arrive entier en un seul argument.
    expect(args).toContain(`--user-data-dir=C:\\users\\${utilisateur}\\AppData\\Local\\KORVAN\\com.korvan.tavelor\\webview`);
    expect(statSync(path.join(donnees, 'webview')).isDirectory()).toBe(true);
    expect(args).toEqual(expect.arrayContaining(['--window-size=1200,800', '--no-first-run', '--no-default-browser-check']));
    expect(adressesParDefaut()).toHaveLength(2);

    const page = await ouvrirFenetre(app);
    await deverrouiller(page, 'Patron', PIN);
    await ouvrirModule(page, 'module1');
    await expect.poll(() => texteCompte(page, 'module1'), { timeout: 30_000 }).toBe('1 élément');

    // Un lot de fiches part de la page, puis la fenêtre se ferme sans attendre la réponse :
    // le lot est écrit en entier (la requête reçue va à son terme) ou pas du tout.
    await page.evaluate(
      ([table, fiches]) => {
        void fetch('/__korvan/commande/enregistrer_fiches', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': sessionStorage.getItem('korvan-jeton-serve') ?? '' },
          body: JSON.stringify({ table, fiches }),
        });
      },
      [TABLE_CAISSE, fichesCaisse(0)] as const,
    );
    await new Promise((r) => setTimeout(r, 300));
    await fermerEtAttendreLaFin(lancement);
    expect(sqlite('PRAGMA integrity_check;')).toBe('ok');
    const ecrites = Number(sqlite(`SELECT count(*) FROM ${TABLE_CAISSE};`));
    console.log(`Lot envoyé avant la fermeture de la fenêtre : ${ecrites} fiches écrites`);
    expect([0, LOT]).toContain(ecrites);
  });

  it('programme tué pendant des écritures puis relancé : rien à moitié écrit, base et journal intacts', async () => {
    // Jalons datés : sous forte charge, dit où le temps est passé.
    const t0 = Date.now();
    const jalon = (quoi: string) => console.log(`${((Date.now() - t0) / 1000).toFixed(1)} s : ${quoi}`);
    const avant = Number(sqlite(`SELECT count(*) FROM ${TABLE_CAISSE};`));
    const lancement = lancerProgramme();
    const app = (await attendre(lancementsEdge, 1, 'lancement d’Edge')).find((a) => a.startsWith('--app='))!.slice(6);
    const page = await ouvrirFenetre(app);
    await deverrouiller(page, 'Patron', PIN);
    // Session ouverte : le menu paraît (sans dessiner la caisse, lourde sous charge).
    await page.getByTestId('nav-module5').waitFor({ timeout: 60_000 });
    const jeton = await jetonSession(page);
    const origine = origineDe(app);
    jalon('session ouverte');

    // Un lot confirmé, puis un second pendant lequel le processus est tué (comme par le
    // Gestionnaire des tâches ou une coupure), à la moitié de la durée du premier.
    let confirmees = 0;
    const debut = Date.now();
    await commande(origine, jeton, 'enregistrer_fiches', { table: TABLE_CAISSE, fiches: fichesCaisse(LOT) });
    const duree = Date.now() - debut;
    confirmees += LOT;
    const envoi = commande(origine, jeton, 'enregistrer_fiches', { table: TABLE_CAISSE, fiches: fichesCaisse(LOT * 2) }).then(
      () => 'confirmé',
      () => 'coupé',
    );
    await new Promise((r) => setTimeout(r, duree / 2));
    lancement.processus.kill('SIGKILL');
    await lancement.fin;
    const issue = await envoi;
    console.log(`Lot de ${LOT} fiches : ${duree} ms ; le suivant ${issue} par l'arrêt brutal`);
    if (issue === 'confirmé') confirmees += LOT;
    await fermerNavigateur();
    jalon('processus tué');

    // Relance : le verrou d'instance du processus tué est libre, la base s'ouvre et se répare.
    const relance = lancerProgramme();
    const app2 = (await attendre(lancementsEdge, 2, 'lancement d’Edge')).find((a) => a.startsWith('--app='))!.slice(6);
    const page2 = await ouvrirFenetre(app2);
    await deverrouiller(page2, 'Patron', PIN);
    await page2.getByTestId('nav-module5').waitFor({ timeout: 60_000 });
    const verification = await commande<{ intact: boolean; total: number }>(origineDe(app2), await jetonSession(page2), 'verifier_journal', {});
    expect(verification.intact).toBe(true);
    jalon('relancé, journal vérifié');
    await fermerEtAttendreLaFin(relance);
    jalon('fin après la fermeture');

    expect(sqlite('PRAGMA integrity_check;')).toBe('ok');
    const ecrites = Number(sqlite(`SELECT count(*) FROM ${TABLE_CAISSE};`)) - avant;
    console.log(`Après l'arrêt brutal : ${ecrites} fiches (${confirmees} confirmées), journal de ${verification.total} entrées intact`);
    expect(ecrites % LOT).toBe(0);
    expect(ecrites).toBeGreaterThanOrEqual(confirmees);
    expect(ecrites).toBeLessThanOrEqual(confirmees + LOT);
    expect(verification.total).toBeGreaterThanOrEqual(avant + ecrites);
  });
});

// Parcours de l'application installée dans un préfixe Wine neuf (préparé par
// scripts/windows/essai_installateur.sh) : le programme est lancé sans argument, comme par son
// raccourci ; le « navigateur par défaut » du préfixe est un script d'essai qui note l'adresse
// reçue, et Chromium (sans tête) l'ouvre ici. Premier lancement : création du Propriétaire et
// d'une fiche ; second lancement : même instance ; fermeture de la fenêtre : fin du programme
// dans la grâce ; base intacte au lancement suivant.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { afterAll, describe, expect, it } from 'vitest';
import { message, ouvrirModule, texteCompte } from '@e2e/modules/outils-modules';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { creerProprietaire, deverrouiller } from '@e2e/outils/parcours';

const prefixe = process.env.KORVAN_ESSAI_PREFIXE ?? '';
const fichierAdresses = process.env.KORVAN_ESSAI_ADRESSES ?? '';
const programme = process.env.KORVAN_ESSAI_PROGRAMME ?? '';
const base = process.env.KORVAN_ESSAI_BASE ?? '';
const wine = '/usr/lib/wine/wine64';

const PIN = '246810';

function lancerProgramme(): { processus: ChildProcess; sortie: () => string; fin: Promise<number | null> } {
  const processus = spawn(wine, [programme], {
    env: { ...process.env, WINEPREFIX: prefixe, WINEDEBUG: '-all' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let sortie = '';
  processus.stdout!.setEncoding('utf8').on('data', (m: string) => (sortie += m));
  processus.stderr!.setEncoding('utf8').on('data', (m: string) => (sortie += m));
  const fin = new Promise<number | null>((resoudre) => processus.once('exit', (code) => resoudre(code)));
  return { processus, sortie: () => sortie, fin };
}

function adresses(): string[] {
  if (!existsSync(fichierAdresses)) return [];
  return readFileSync(fichierAdresses, 'utf8').split('\n').filter((l) => l.startsWith('http://127.0.0.1:'));
}

async function attendreAdresse(rang: number, delaiMs = 90_000): Promise<string> {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    const a = adresses();
    if (a.length > rang) return a[rang]!;
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`Aucune adresse n° ${rang + 1} reçue par le navigateur d'essai`);
}

async function finDans(fin: Promise<number | null>, delaiMs: number): Promise<{ code: number | null; ms: number } | null> {
  const debut = Date.now();
  const code = await Promise.race([fin, new Promise<'delai'>((r) => setTimeout(() => r('delai'), delaiMs))]);
  return code === 'delai' ? null : { code, ms: Date.now() - debut };
}

const actifs: ChildProcess[] = [];
let navigateur: Navigateur | undefined;

afterAll(async () => {
  await navigateur?.fermer();
  for (const p of actifs) if (p.exitCode === null) p.kill('SIGKILL');
});

describe.runIf(prefixe !== '')('application installée sous Wine', () => {
  it('premier lancement, seconde instance, fermeture, relance sur la même base', async () => {
    const premier = lancerProgramme();
    actifs.push(premier.processus);
    const adresse = await attendreAdresse(0);
    // Port voulu 47810, un autre si un programme le tient déjà (le programme le dit).
    expect(adresse).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/#jeton=[0-9a-f]{64}$/);
    const origine = adresse.slice(0, adresse.indexOf('/#'));

    navigateur = await lancerNavigateur();
    const page = await navigateur.contexte.newPage();
    const erreurs = releverErreurs(page);
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(adresse);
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
    const historique = await navigateur.contexte.newPage();
    await historique.goto(adresse);
    await historique.getByText('Cette adresse a déjà servi ou a expiré').first().waitFor({ timeout: 30_000 });
    await historique.close();

    // Second lancement : il demande une fenêtre à l'instance en cours et s'arrête aussitôt.
    const second = lancerProgramme();
    actifs.push(second.processus);
    const finSecond = await finDans(second.fin, 60_000);
    expect(finSecond, second.sortie()).not.toBeNull();
    expect(finSecond!.code, second.sortie()).toBe(0);
    const adresse2 = await attendreAdresse(1);
    expect(adresse2).not.toBe(adresse);
    expect(premier.processus.exitCode).toBeNull();
    // Même instance, même base : le Propriétaire existe, la nouvelle fenêtre demande le PIN.
    const page2 = await navigateur.contexte.newPage();
    await page2.goto(adresse2);
    await deverrouiller(page2, 'Patron', PIN);
    await ouvrirModule(page2, 'module1');
    expect(await texteCompte(page2, 'module1')).toBe('1 élément');
    expect(erreurs).toEqual([]);

    // Fermeture des fenêtres : le programme s'arrête seul (présence rendue, grâce de 10 s).
    const fermeture = Date.now();
    await navigateur.fermer();
    navigateur = undefined;
    const finPremier = await finDans(premier.fin, 40_000);
    expect(finPremier, premier.sortie()).not.toBeNull();
    expect(finPremier!.code, premier.sortie()).toBe(0);
    const duree = Date.now() - fermeture;
    console.log(`Fin du programme ${duree} ms après la fermeture de la fenêtre`);
    // Présence tenue au plus 3 s, puis 10 s de grâce, plus le démarrage de l'arrêt sous Wine.
    expect(duree).toBeGreaterThanOrEqual(9_000);
    expect(duree).toBeLessThan(25_000);

    // Base intacte, fermée proprement.
    expect(execFileSync('sqlite3', [base, 'PRAGMA integrity_check;'], { encoding: 'utf8' }).trim()).toBe('ok');

    // Relance : la fiche est là.
    const troisieme = lancerProgramme();
    actifs.push(troisieme.processus);
    const adresse3 = await attendreAdresse(2);
    navigateur = await lancerNavigateur();
    const page3 = await navigateur.contexte.newPage();
    await page3.setViewportSize({ width: 1280, height: 800 });
    await page3.goto(adresse3);
    await deverrouiller(page3, 'Patron', PIN);
    await ouvrirModule(page3, 'module1');
    expect(await texteCompte(page3, 'module1')).toBe('1 élément');
    await navigateur.fermer();
    navigateur = undefined;
    expect(await finDans(troisieme.fin, 40_000), troisieme.sortie()).not.toBeNull();
  });
});

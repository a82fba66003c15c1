// Restauration d'une installation entière : une copie automatique faite et vérifiée sur un
// poste est restaurée depuis le premier écran d'une installation neuve ; une phrase fausse et
// une copie tronquée sont refusées sans rien changer ; après confirmation, le programme
// redémarre sur la copie (même port ; sous Linux le même processus, sous Windows un nouveau),
// le Propriétaire déverrouille avec le PIN de la copie et retrouve ses fiches, ses comptes et
// un journal qui se vérifie.
import { copyFile, mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cheminLinux, cheminPourLeProgramme } from '@e2e/outils/chemins';
import { attendreTexte, deverrouiller, TAILLES } from '@e2e/outils/parcours';
import { BUREAU, commande, creerProprietaire, ouvrirBanc, type Banc } from '@e2e/modules/outils-modules';

const PHRASE = 'Copies de l’atelier 2026';
const PIN = '246810';

async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES_COPIES;
  if (!dossier) return;
  await mkdir(dossier, { recursive: true });
  await page.screenshot({ path: path.join(dossier, `${nom}.png`), fullPage: true });
}

describe('restauration d’une installation depuis une copie', () => {
  let source: Banc;
  let neuf: Banc;
  let dossierCopies: string;
  let copie: string;

  beforeAll(async () => {
    dossierCopies = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-restauration-'));
    source = await ouvrirBanc(BUREAU);
    await creerProprietaire(source);
    await commande(source, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { nom_client: 'Mme Ngoma', montant_total: 240000 } });
    await commande(source, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { nom_client: 'M. Okemba', montant_total: 95000 } });
    await commande(source, 'regler_copies', { dossier: cheminPourLeProgramme(dossierCopies), phrase: PHRASE });
    for (let i = 0; i < 600; i += 1) {
      const etat = await commande<{ enCours: boolean; derniereReussie: unknown }>(source, 'etat_copies');
      if (!etat.enCours && etat.derniereReussie) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    const [nom] = (await readdir(dossierCopies)).filter((n) => n.endsWith('.korvan-copie'));
    copie = path.join(dossierCopies, nom as string);
    neuf = await ouvrirBanc(BUREAU);
  });

  afterAll(async () => {
    await source?.fermer();
    await neuf?.fermer();
    await rm(dossierCopies, { recursive: true, force: true });
  });

  it('refuse une phrase fausse et une copie tronquée, puis restaure et redémarre sur la copie', async () => {
    const { page, serveur } = neuf;
    await page.goto(serveur.adresse);
    await page.getByTestId('ecran-creation-proprietaire').waitFor();
    await capturer(page, 'restauration-premier-ecran-1280');
    await page.getByTestId('lien-restaurer-installation').click();
    await page.getByTestId('restauration-installation').waitFor();

    await page.getByTestId('input-chemin-copie').fill(cheminPourLeProgramme(copie));
    await page.getByTestId('input-phrase-restauration').fill('pas la bonne phrase');
    await page.getByTestId('btn-verifier-copie').click();
    await attendreTexte(page.getByTestId('erreur-restauration'), "Phrase incorrecte, ou copie endommagée ou tronquée : rien n'a été modifié.");

    const tronquee = path.join(dossierCopies, 'tronquee.korvan-copie');
    const octets = await readFile(copie);
    await writeFile(tronquee, octets.subarray(0, octets.length - 100));
    await page.getByTestId('input-chemin-copie').fill(cheminPourLeProgramme(tronquee));
    await page.getByTestId('input-phrase-restauration').fill(PHRASE);
    await page.getByTestId('btn-verifier-copie').click();
    await attendreTexte(page.getByTestId('erreur-restauration'), "Phrase incorrecte, ou copie endommagée ou tronquée : rien n'a été modifié.");
    // Rien n'a changé : aucun fichier en attente dans le dossier de données.
    expect((await readdir(serveur.dossierDonnees)).filter((n) => n.startsWith('restauration-en-attente-'))).toEqual([]);

    // La copie, déplacée sur « une clé USB » : le chemin saisi suffit.
    const surCle = path.join(dossierCopies, 'cle', path.basename(copie));
    await mkdir(path.dirname(surCle), { recursive: true });
    await copyFile(copie, surCle);
    await page.getByTestId('input-chemin-copie').fill(cheminPourLeProgramme(surCle));
    await page.getByTestId('btn-verifier-copie').click();
    const apercu = page.getByTestId('apercu-restauration');
    await apercu.waitFor();
    const texteApercu = await apercu.innerText();
    expect(texteApercu).toContain('Comptes : 1');
    expect(texteApercu).toMatch(/Commandes[^\n]*: 2 fiches/);
    expect(texteApercu).toMatch(/Journal d'audit : \d+ entrées, chaîne vérifiée/);
    await capturer(page, 'restauration-apercu-1280');
    await page.setViewportSize(TAILLES.etroit);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    await capturer(page, 'restauration-apercu-360');
    await page.setViewportSize(BUREAU);

    await page.getByTestId('btn-confirmer-restauration').click();
    // Le programme redémarre ; la page se recharge sur le nouveau processus : déverrouillage.
    await page.getByTestId('ecran-connexion').waitFor({ timeout: 30_000 });
    await deverrouiller(page, 'Proprietaire', PIN);
    await page.getByTestId('accueil').waitFor();
    await capturer(page, 'restauration-accueil-1280');

    const fiches = await commande<{ nom_client: string }[]>(neuf, 'lire_table_module', { table: 'commandes_menuiserie', formation: false });
    expect(fiches.map((f) => f.nom_client).sort()).toEqual(['M. Okemba', 'Mme Ngoma']);
    const verification = await commande<{ intact: boolean }>(neuf, 'verifier_journal');
    expect(verification.intact).toBe(true);
    const journal = await commande<{ action: string; details: string }[]>(neuf, 'lire_journal_recent');
    // À la suite de la chaîne de la copie (la plus récente en tête) ; la copie due au démarrage
    // (la base restaurée n'en connaît aucune réussie) peut la suivre.
    const restauration = journal.findIndex((e) => e.action === 'RESTAURATION_INSTALLATION');
    expect(restauration).toBeGreaterThanOrEqual(0);
    expect(journal[restauration]?.details).toMatch(/^preparee=\d{8}-\d{6};ancienne=korvan_com_korvan_tavelor-avant-restauration-\d{8}-\d{6}\.sqlite3$/);
    expect(journal.slice(restauration + 1).map((e) => e.action)).toContain('CREATION');
    expect(journal.some((e) => e.action === 'INITIALISATION')).toBe(true);
    // La phrase qui a ouvert la copie chiffre les suivantes : les copies restent réglées.
    const etat = await commande<{ regle: boolean; dossier: string }>(neuf, 'etat_copies');
    expect(etat.regle).toBe(true);
    expect(cheminLinux(etat.dossier)).toBe(dossierCopies);
    // Pendant le redémarrage, les sondes de la page trouvent le port fermé : le navigateur le
    // note dans la console ; rien d'autre n'y va.
    expect(neuf.erreurs.filter((e) => !e.includes('net::ERR_CONNECTION_REFUSED'))).toEqual([]);
  });
});

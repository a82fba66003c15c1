// Parcours des copies de sécurité automatiques : le Propriétaire règle le dossier et la phrase
// dans les paramètres, la progression s'affiche puis l'accueil dit « Dernière copie vérifiée » ;
// la copie écrite dans le dossier est ouverte par le lecteur indépendant (outils/lire_copie.mjs,
// node:crypto) et c'est une base SQLite entière (comptes et journal compris). Un dossier
// débranché met l'accueil en alerte avec la raison.
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cheminPourLeProgramme } from '@e2e/outils/chemins';
import { attendreTexte, TAILLES } from '@e2e/outils/parcours';
import { BUREAU, commande, creerProprietaire, ouvrirBanc, type Banc } from '@e2e/modules/outils-modules';

const PHRASE = 'Copies de l’atelier 2026';
const lecteur = fileURLToPath(new URL('../../outils/lire_copie.mjs', import.meta.url));

async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES_COPIES;
  if (!dossier) return;
  await mkdir(dossier, { recursive: true });
  await page.screenshot({ path: path.join(dossier, `${nom}.png`), fullPage: true });
}

async function allerAuxParametres(page: Page): Promise<void> {
  await page.getByTestId('bouton-parametres').click();
  await page.getByTestId('section-copies').waitFor();
}

describe('copies de sécurité automatiques', () => {
  let banc: Banc;
  let dossierCopies: string;

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    dossierCopies = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-copies-'));
    await creerProprietaire(banc);
    await commande(banc, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { nom_client: 'Mme Ngoma', montant_total: 240000 } });
  });

  afterAll(async () => {
    await banc?.fermer();
    // Mise en place tombée avant le dossier : sa propre erreur suffit.
    if (dossierCopies) await rm(dossierCopies, { recursive: true, force: true });
  });

  it('réglée dans les paramètres, la copie est faite, vérifiée, montrée à l’accueil et lisible sans le programme', async () => {
    const { page } = banc;
    await page.getByTestId('ligne-derniere-copie').waitFor();
    expect(await page.getByTestId('ligne-derniere-copie').getAttribute('class')).toContain('ligne-copie--alerte');
    await allerAuxParametres(page);
    await page.getByTestId('input-dossier-copies').fill(cheminPourLeProgramme(dossierCopies));
    await page.getByTestId('input-phrase-copies').fill(PHRASE);
    await page.getByTestId('input-phrase-copies-2').fill('autre phrase');
    await page.getByTestId('btn-regler-copies').click();
    await attendreTexte(page.getByTestId('erreur-copies'), 'Les deux phrases ne sont pas identiques.');
    await page.getByTestId('input-phrase-copies-2').fill(PHRASE);
    await page.getByTestId('btn-regler-copies').click();
    await attendreTexte(page.getByTestId('message-copies'), 'Copies automatiques réglées : une première copie est en cours.');
    await attendreTexte(page.getByTestId('etat-copies'), /^Dernière copie vérifiée : \d\d\/\d\d\/\d{4} \d\d:\d\d \(/);
    await capturer(page, 'parametres-copies-1280');

    const fichiers = (await readdir(dossierCopies)).filter((n) => n.endsWith('.korvan-copie'));
    expect(fichiers).toHaveLength(1);
    expect(fichiers[0]).toMatch(/^ztr-copie-\d{8}-\d{6}\.korvan-copie$/);
    const sortie = path.join(dossierCopies, 'relue.sqlite3');
    await promisify(execFile)(process.execPath, [lecteur, path.join(dossierCopies, fichiers[0] as string), PHRASE, sortie]);
    const base = await readFile(sortie);
    expect(base.subarray(0, 16).toString('latin1')).toBe('SQLite format 3\0');
    // Les comptes, le journal et les fiches y sont (textes JSON stockés en clair dans la base).
    const texteBase = base.toString('latin1');
    expect(texteBase).toContain('Proprietaire');
    expect(texteBase).toContain('INITIALISATION');
    expect(texteBase).toContain('Mme Ngoma');
    expect(texteBase).not.toContain(PHRASE);

    await page.getByTestId('btn-accueil-contextuel').click();
    const ligne = page.getByTestId('ligne-derniere-copie');
    await attendreTexte(ligne, /^Dernière copie vérifiée : \d\d\/\d\d\/\d{4} \d\d:\d\d \(.*korvan-e2e-copies-[^)]*\)$/);
    expect(await ligne.getAttribute('class')).toBe('ligne-copie');
    const journal = await commande<{ action: string; cible: string; details: string }[]>(banc, 'lire_journal_recent');
    expect(journal[0]?.action).toBe('COPIE_VERIFIEE');
    expect(journal[0]?.cible).toBe(cheminPourLeProgramme(dossierCopies));
    await capturer(page, 'accueil-copie-1280');
    await page.setViewportSize(TAILLES.etroit);
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(360);
    await capturer(page, 'accueil-copie-360');
    await page.setViewportSize(BUREAU);
  });

  it('les paramètres proposent la copie faite pour une restauration, vérifiée et décrite avant tout changement', async () => {
    const { page } = banc;
    await allerAuxParametres(page);
    await page.getByTestId('btn-ouvrir-restauration').click();
    const choix = page.getByTestId('choix-copie');
    await choix.first().waitFor();
    await choix.first().check();
    await page.getByTestId('input-phrase-restauration').fill(PHRASE);
    await page.getByTestId('btn-verifier-copie').click();
    const apercu = page.getByTestId('apercu-restauration');
    await apercu.waitFor();
    expect(await apercu.innerText()).toMatch(/Commandes[^\n]*: 1 fiche/);
    await capturer(page, 'parametres-restauration-1280');
    // Retour puis Annuler : rien n'est restauré, la section reste telle quelle.
    await page.getByTestId('btn-retour-restauration').click();
    await page.getByTestId('btn-annuler-restauration').click();
    await page.getByTestId('btn-ouvrir-restauration').waitFor();
    const fichiers = (await readdir(dossierCopies)).filter((n) => n.endsWith('.korvan-copie'));
    expect(fichiers).toHaveLength(1);
  });

  it('dossier débranché : la copie échoue avec sa raison et l’accueil passe en alerte', async () => {
    const { page } = banc;
    await rm(dossierCopies, { recursive: true, force: true });
    await commande(banc, 'copier_maintenant');
    const attendu = `Dossier des copies introuvable : « ${cheminPourLeProgramme(dossierCopies)} » (disque ou clé USB débranché ?).`;
    for (let i = 0; i < 200; i += 1) {
      const etat = await commande<{ enCours: boolean; alerte: boolean; raison: string }>(banc, 'etat_copies');
      if (!etat.enCours && etat.raison === attendu) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    // L'accueil relit l'état à chaque ouverture.
    await allerAuxParametres(page);
    await page.getByTestId('btn-accueil-contextuel').click();
    const ligne = page.getByTestId('ligne-derniere-copie');
    await attendreTexte(ligne, new RegExp(`— ${attendu.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`));
    expect(await ligne.getAttribute('class')).toContain('ligne-copie--alerte');
    await capturer(page, 'accueil-alerte-1280');
    expect(banc.erreurs).toEqual([]);
  });
});

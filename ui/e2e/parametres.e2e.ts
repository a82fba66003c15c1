// Parcours : l'écran des paramètres du Propriétaire (sections, pays, visuels vérifiés), puis la
// sauvegarde chiffrée par la boîte de dialogue : export (fichier relu par node:crypto), fiches
// supprimées, phrase fausse refusée sans rien changer, restauration. Enfin un « lecteur » : ni
// écran ni commandes des paramètres.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { poserCompte } from '@e2e/outils/base-essai';
import { cheminLinux } from '@e2e/outils/chemins';
import { envoyerCommande } from '@e2e/outils/commandes';
import { lancerNavigateur, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire as creerPatron, deverrouiller, ouvrirOnglet, TAILLES } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';
import { BUREAU, commande, creerProprietaire, ouvrirBanc, type Banc } from '@e2e/modules/outils-modules';

// PNG 1 × 1 valide : l'aperçu doit réellement le décoder.
const PNG_1X1 = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64');
const PHRASE = 'Sciure & vernis 2026';
const TABLES = ['commandes_menuiserie', 'catalogue_ouvrages', 'stock_bois_quincaillerie', 'personnel_atelier', 'caisse_menuiserie'];

const message = (page: Page) => page.getByTestId('message-parametres').locator('span').first();

async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES_PARAMETRES;
  if (!dossier) return;
  await mkdir(dossier, { recursive: true });
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(dossier, `${nom}.png`), fullPage: true });
}

async function nombreFiches(banc: Banc): Promise<Record<string, number>> {
  const n: Record<string, number> = {};
  for (const t of TABLES) n[t] = (await commande<unknown[]>(banc, 'lire_table_module', { table: t, formation: false })).length;
  return n;
}

describe('paramètres et sauvegarde chiffrée', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    await creerProprietaire(banc);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('quatre sections ; le pays règle devise et mentions ; l’identité est enregistrée', async () => {
    const { page } = banc;
    await page.getByTestId('bouton-parametres').click();
    await page.getByTestId('ecran-parametres').waitFor();
    for (const titre of [
      'Identité de votre entreprise et documents A4',
      'Logo, signature et cachet client sur vos documents A4 (UNI-17)',
      'Orientation par défaut des impressions et exports PDF',
      'Affichage des formulaires, sauvegardes chiffrées et exemples',
    ]) {
      expect(await page.getByRole('heading', { name: titre }).count(), titre).toBe(1);
    }
    expect(await page.getByTestId('message-parametres').count()).toBe(0);
    expect(await page.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' }).count()).toBe(3);

    await page.getByTestId('param-pays').selectOption('SN');
    expect(await page.getByTestId('param-mentions').inputValue()).toBe('Sénégal\nDevise : FCFA (XOF)');
    await page.getByTestId('param-pays').selectOption('CD');
    expect(await page.getByTestId('param-mentions').inputValue()).toBe('République démocratique du Congo\nDevise : CDF (CDF)');
    await page.getByTestId('param-nom-org').fill('Menuiserie Loubaki');
    await page.getByTestId('btn-sauver-structure').click();
    await attendreTexte(message(page), 'Identité et préférences documentaires enregistrées.');
    const stockee = await commande<Record<string, unknown>>(banc, 'lire_structure');
    expect(stockee).toMatchObject({ nomOrganisme: 'Menuiserie Loubaki', paysCode: 'CD', devise: 'CDF' });

    await page.getByTestId('param-orientation-vierge-portrait').click();
    await attendreTexte(message(page), 'Orientation des fiches vierges enregistrée : Portrait.');
    await page.getByRole('button', { name: 'Fermer' }).click();
    expect(await page.getByTestId('message-parametres').count()).toBe(0);
  });

  it('une image de 2 Mio est refusée sans rien changer ; un PNG importé est montré dans l’aperçu', async () => {
    const { page } = banc;
    const gros = Buffer.alloc(2 * 1024 * 1024);
    PNG_1X1.copy(gros);
    await page.getByTestId('fichier-signature').setInputFiles({ name: 'signature.png', mimeType: 'image/png', buffer: gros });
    await attendreTexte(message(page), 'Image trop volumineuse : 1 Mo au plus.');
    const avant = await commande<Record<string, unknown>>(banc, 'lire_structure');
    expect(avant.signatureDataUrl).toBeUndefined();
    expect(avant.apposerSignature).toBe(false);

    await page.getByTestId('fichier-logo').setInputFiles({ name: 'logo.png', mimeType: 'image/png', buffer: PNG_1X1 });
    await attendreTexte(message(page), 'Visuel importé et activé pour vos documents A4.');
    const apercu = page.getByTestId('apercu-logo');
    await apercu.waitFor();
    expect(await apercu.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(1);
    const apres = await commande<Record<string, unknown>>(banc, 'lire_structure');
    expect(apres).toMatchObject({ logoDataUrl: `data:image/png;base64,${PNG_1X1.toString('base64')}`, afficherLogo: true });
    // Le sélecteur est vidé : le même fichier peut être choisi de nouveau.
    expect(await page.getByTestId('fichier-logo').inputValue()).toBe('');
    await capturer(page, 'parametres-1280');
  });

  let fichier = '';

  it('exporte par la boîte : phrase courte refusée, puis fichier que node:crypto déchiffre, structure en usage comprise', async () => {
    const { page, profil } = banc;
    await page.getByTestId('btn-generer-exemples').click();
    await attendreTexte(message(page), '15 exemples créés.');
    // Nom tapé, non enregistré : c'est la structure en usage qui part dans la sauvegarde.
    await page.getByTestId('param-nom-org').fill('Atelier en cours de saisie');

    await page.getByTestId('btn-exporter-sauvegarde').click();
    const boite = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    await boite.waitFor();
    expect(await boite.getByRole('heading').textContent()).toBe('Exporter une sauvegarde chiffrée');
    await page.getByTestId('input-phrase-sauvegarde').fill('court');
    await page.getByTestId('confirmer-sauvegarde').click();
    await attendreTexte(boite.getByRole('alert'), 'La phrase secrète doit contenir au moins 6 caractères.');
    await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
    expect(await boite.getByRole('alert').count()).toBe(0);
    await page.getByTestId('confirmer-sauvegarde').click();
    await attendreTexte(message(page), /^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : /);
    expect(await boite.count()).toBe(0);

    const dossier = path.join(profil, 'Documents', 'KORVAN Tavelor');
    const noms = (await readdir(dossier)).filter((n) => /^ztr-sauvegarde-\d+\.korvan\.json$/.test(n));
    expect(noms).toHaveLength(1);
    fichier = path.join(dossier, noms[0]!);
    const affiche = ((await message(page).textContent()) ?? '').replace(/^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : /, '');
    expect(cheminLinux(affiche)).toBe(fichier);

    const texte = await readFile(fichier, 'utf8');
    const f = JSON.parse(texte) as { iterations: number; sel: number[]; iv: number[]; donnees: number[] };
    expect(texte).toBe(JSON.stringify(f, null, 2));
    const cle = pbkdf2Sync(Buffer.from(PHRASE, 'utf8'), Buffer.from(f.sel), f.iterations, 32, 'sha256');
    const donnees = Buffer.from(f.donnees);
    const dechiffreur = createDecipheriv('aes-256-gcm', cle, Buffer.from(f.iv));
    dechiffreur.setAuthTag(donnees.subarray(donnees.length - 16));
    const clair = Buffer.concat([dechiffreur.update(donnees.subarray(0, donnees.length - 16)), dechiffreur.final()]);
    const charge = JSON.parse(clair.toString('utf8')) as Record<string, unknown>;
    expect((charge.structure as Record<string, unknown>).nomOrganisme).toBe('Atelier en cours de saisie');
    expect((charge.structure as Record<string, unknown>).logoDataUrl).toBe(`data:image/png;base64,${PNG_1X1.toString('base64')}`);
    for (const t of TABLES) expect((charge[t] as unknown[]).length, t).toBe(3);
  });

  it('phrase fausse refusée sans rien changer, puis restauration des fiches supprimées', async () => {
    const { page } = banc;
    const commandes = await commande<{ id: string }[]>(banc, 'lire_table_module', { table: 'commandes_menuiserie', formation: false });
    await commande(banc, 'supprimer_fiches', { table: 'commandes_menuiserie', ids: commandes.map((c) => c.id) });
    await page.getByTestId('param-nom-org').fill('Nom d’après la sauvegarde');
    await page.getByTestId('btn-sauver-structure').click();
    await attendreTexte(message(page), 'Identité et préférences documentaires enregistrées.');
    const avant = await nombreFiches(banc);
    expect(avant.commandes_menuiserie).toBe(0);

    await page.getByTestId('fichier-sauvegarde').setInputFiles(fichier);
    const boite = page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    await boite.waitFor();
    expect(await boite.getByRole('heading').textContent()).toBe('Restaurer une sauvegarde chiffrée');
    await page.getByTestId('input-phrase-sauvegarde').fill(`${PHRASE} `);
    await page.getByRole('button', { name: 'Déchiffrer et restaurer' }).click();
    await attendreTexte(boite.getByRole('alert'), 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.');
    expect(await nombreFiches(banc)).toEqual(avant);
    expect((await commande<Record<string, unknown>>(banc, 'lire_structure')).nomOrganisme).toBe('Nom d’après la sauvegarde');

    await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
    await page.getByTestId('confirmer-sauvegarde').click();
    await attendreTexte(message(page), 'Sauvegarde restaurée : 5 module(s), 15 fiche(s).');
    expect(await boite.count()).toBe(0);
    expect(Object.values(await nombreFiches(banc))).toEqual([3, 3, 3, 3, 3]);
    // La structure de la sauvegarde est en usage et stockée.
    expect(await page.getByTestId('param-nom-org').inputValue()).toBe('Atelier en cours de saisie');
    expect((await commande<Record<string, unknown>>(banc, 'lire_structure')).nomOrganisme).toBe('Atelier en cours de saisie');
    // Les compteurs de l'accueil sont à jour, et le module relu montre ses fiches revenues.
    await page.getByTestId('nav-accueil').click();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');
    await page.getByTestId('nav-module1').click();
    await attendreTexte(page.getByTestId('compte-module1'), /^3 éléments/);
  });

  it('restaure un fichier chiffré par node:crypto qui ne porte que la caisse', async () => {
    const { page, profil } = banc;
    await page.getByTestId('bouton-parametres').click();
    await page.getByTestId('ecran-parametres').waitFor();
    const fiche = {
      numero_piece: 'CAI-NODE-001',
      date_operation: '02/03/2026',
      type_operation: 'Avance / Solde commande client',
      mode_paiement: 'Espèces',
      montant_entree: 75000,
      montant_sortie: 0,
      statut: 'Validé',
      id: '0b6c2a4e-1f3d-4c5b-9a7e-2d8f6e4a1c3b',
      op_uuid: '5e2d7c1a-9b4f-4e3d-8a6c-1f2e3d4c5b6a',
      version_enregistrement: 4,
      cree_le: '2026-03-02T08:00:00.000Z',
      modifie_le: '2026-03-02T09:30:00.000Z',
      est_exemple: false,
      est_formation: false,
    };
    const charge = {
      application: 'com.korvan.tavelor',
      exporte_le: '2026-03-02T10:00:00.000Z',
      structure: { nomOrganisme: 'Atelier chiffré ailleurs' },
      caisse_menuiserie: [fiche],
    };
    const sel = randomBytes(16);
    const iv = randomBytes(12);
    const cle = pbkdf2Sync(Buffer.from(PHRASE, 'utf8'), sel, 600_000, 32, 'sha256');
    const chiffreur = createCipheriv('aes-256-gcm', cle, iv);
    const donnees = Buffer.concat([chiffreur.update(JSON.stringify(charge), 'utf8'), chiffreur.final(), chiffreur.getAuthTag()]);
    const chemin = path.join(profil, 'sauvegarde-node.korvan.json');
    const contenu = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000, sel: [...sel], iv: [...iv], donnees: [...donnees] };
    await writeFile(chemin, JSON.stringify(contenu, null, 2));
    const avant = await nombreFiches(banc);

    await page.getByTestId('fichier-sauvegarde').setInputFiles(chemin);
    await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
    await page.getByTestId('confirmer-sauvegarde').click();
    await attendreTexte(message(page), 'Sauvegarde restaurée : 1 module(s), 1 fiche(s).');
    expect(await nombreFiches(banc)).toEqual({ ...avant, caisse_menuiserie: 1 });
    const caisse = await commande<Record<string, unknown>[]>(banc, 'lire_table_module', { table: 'caisse_menuiserie', formation: false });
    expect(caisse[0]).toMatchObject({ id: fiche.id, op_uuid: fiche.op_uuid, version_enregistrement: 4, numero_piece: 'CAI-NODE-001' });
    expect(await page.getByTestId('param-nom-org').inputValue()).toBe('Atelier chiffré ailleurs');
  });

  it('téléphone : quatre ancres, unités en dp', async () => {
    const { page } = banc;
    await page.getByTestId('btn-accueil-contextuel').click();
    await page.getByTestId('accueil').waitFor();
    await page.setViewportSize(TAILLES.etroit);
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('plus-parametres').click();
    await page.getByTestId('ecran-parametres').waitFor();
    expect(await page.getByTestId('ancres-parametres').locator('a').allTextContents()).toEqual(['Identité', 'Visuels A4', 'Orientation', 'Affichage']);
    await attendreTexte(page.locator('label[for="slider-hauteur-champs"]'), /^Hauteur \(\d+ dp\)$/);
    const largeurPage = await page.evaluate(() => document.documentElement.scrollWidth);
    expect(largeurPage).toBeLessThanOrEqual(360);
    await capturer(page, 'parametres-360');
    await page.getByTestId('btn-exporter-sauvegarde').click();
    await page.getByTestId('modal-sauvegarde').waitFor();
    await capturer(page, 'sauvegarde-360');
    await page.getByRole('button', { name: 'Annuler' }).click();
    expect(banc.erreurs).toEqual([]);
  });
});

describe('un lecteur', () => {
  const JETON = 'jeton-e2e-parametres-lecteur-0123';
  let dossier: string;
  let serveur: ServeurKorvan;
  let navigateur: Navigateur;

  beforeAll(async () => {
    dossier = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-parametres-'));
    navigateur = await lancerNavigateur();
    const premier = await lancerServeur(JETON, { dossierDonnees: dossier });
    const page = await ouvrirOnglet(navigateur, premier);
    await creerPatron(page);
    await page.close();
    await premier.arreter();
    await poserCompte(dossier, { id: 'ffffffff-0000-4000-8000-00000000000b', identifiant: 'lea', nomComplet: 'Léa Moukoko', role: 'lecteur', pin: '246802' });
    serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
  });

  afterAll(async () => {
    await navigateur?.fermer();
    await serveur?.arreter();
    await rm(dossier, { recursive: true, force: true });
  });

  it('n’a pas l’écran des paramètres ; le cœur refuse ses commandes', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await deverrouiller(page, 'lea', '246802');
    await page.getByTestId('accueil').waitFor();
    expect(await page.getByTestId('bouton-parametres').count()).toBe(0);
    expect(await page.getByTestId('ecran-parametres').count()).toBe(0);
    const refus = 'Votre rôle ne permet pas de gérer les paramètres.';
    for (const [nom, args] of [
      ['enregistrer_structure', { structure: { nomOrganisme: 'Piraté' } }],
      ['exporter_sauvegarde', { phrase: 'phrase assez longue', structure: {} }],
      ['restaurer_sauvegarde', { phrase: 'phrase assez longue', texte: '{}' }],
      ['effacer_exemples', {}],
    ] as const) {
      expect(await envoyerCommande(serveur, nom, args), nom).toEqual({ ok: false, erreur: refus });
    }
    expect((await envoyerCommande<Record<string, unknown>>(serveur, 'lire_structure')).resultat?.nomOrganisme).toBe('Mon Entreprise');
    await page.close();
  });
});

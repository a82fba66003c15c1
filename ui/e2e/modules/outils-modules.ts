// Outils des parcours de l'écran de module : un serveur neuf (données et dossier Documents à
// lui), le compte Propriétaire créé par l'écran d'installation, des fiches posées par les
// commandes du cœur, l'ouverture d'un module par le menu de la largeur courante.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { commandeReussie } from '@e2e/outils/commandes';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { creerProprietaire as remplirAssistant, TAILLES, type Taille } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

export const BUREAU = TAILLES.bureau;
export const TELEPHONE = TAILLES.telephone;
export type Fenetre = Taille;

export interface Banc {
  serveur: ServeurKorvan;
  navigateur: Navigateur;
  // Dossier qui tient lieu de profil utilisateur : les fichiers enregistrés vont dans <profil>/Documents.
  profil: string;
  page: Page;
  erreurs: string[];
  fermer(): Promise<void>;
}

export const JETON = 'jeton-essai-modules-0123456789abcdef';

export async function ouvrirBanc(fenetre: Fenetre): Promise<Banc> {
  const profil = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-profil-utilisateur-'));
  // Le serveur hérite de l'environnement : ses fichiers enregistrés restent dans ce dossier.
  const avant = process.env.USERPROFILE;
  process.env.USERPROFILE = profil;
  let serveur: ServeurKorvan;
  try {
    serveur = await lancerServeur(JETON);
  } finally {
    if (avant === undefined) delete process.env.USERPROFILE;
    else process.env.USERPROFILE = avant;
  }
  const navigateur = await lancerNavigateur();
  const page = await navigateur.contexte.newPage();
  await page.setViewportSize(fenetre);
  const erreurs = releverErreurs(page);
  return {
    serveur,
    navigateur,
    profil,
    page,
    erreurs,
    fermer: async () => {
      await navigateur.fermer();
      await serveur.arreter();
      await rm(profil, { recursive: true, force: true });
    },
  };
}

/** Première ouverture : le Propriétaire est créé, l'accueil s'affiche. */
export async function creerProprietaire(banc: Banc): Promise<void> {
  const { page, serveur } = banc;
  await page.goto(serveur.adresse);
  await page.getByTestId('ecran-creation-proprietaire').waitFor();
  await remplirAssistant(page, { identifiant: 'Proprietaire', pin: '246810' });
}

/** Commande du cœur par le point d'entrée du mode --serve (session du poste ouverte). */
export function commande<T = unknown>(banc: Banc, nom: string, args: Record<string, unknown> = {}): Promise<T> {
  return commandeReussie<T>(banc.serveur, nom, args);
}

export async function poserFiches(banc: Banc, table: string, fiches: readonly Record<string, unknown>[], formation = false): Promise<void> {
  for (const fiche of fiches) await commande(banc, 'enregistrer_fiche', { table, fiche, formation });
}

export function estTelephone(page: Page): boolean {
  return (page.viewportSize()?.width ?? 1280) <= 639;
}

/** Ouvre un module par la barre latérale (large) ou la barre du bas / le tiroir « Plus » (téléphone). */
export async function ouvrirModule(page: Page, id: string): Promise<void> {
  if (!estTelephone(page)) {
    await page.getByTestId(`nav-${id}`).click();
    await page.getByTestId(`module-${id}`).waitFor();
    return;
  }
  // Le clavier virtuel supposé ouvert (saisie active) cache la barre du bas : on quitte la saisie.
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  if (['module1', 'module2', 'module3'].includes(id)) {
    await page.getByTestId(`bas-${id}`).click();
  } else {
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId(`plus-${id}`).click();
  }
  await page.getByTestId(`module-${id}`).waitFor();
}

/** Lignes de données du tableau de la liste (en-tête et totaux exclus). */
export function lignes(page: Page, id: string): Locator {
  return page.getByTestId(`liste-${id}`).locator('.corps-liste [role="row"]');
}

export async function texteCompte(page: Page, id: string): Promise<string> {
  return (await page.getByTestId(`compte-${id}`).textContent()) ?? '';
}

export async function message(page: Page): Promise<string> {
  return (await page.getByTestId('message-info-module').locator('span').first().textContent()) ?? '';
}

/** Ouvre la fiche de la ligne : « Ouvrir » sur écran large, un toucher sur une cellule sur téléphone. */
export async function ouvrirFicheLigne(page: Page, ligne: Locator): Promise<void> {
  if (estTelephone(page)) await ligne.locator('[role="cell"]').nth(1).click();
  else await ligne.getByRole('button', { name: 'Ouvrir' }).click();
}

/** Outils de la liste : dépliés d'abord sur téléphone. */
export async function outil(page: Page, testId: string): Promise<Locator> {
  if (estTelephone(page) && !(await page.getByTestId(testId).isVisible())) await page.getByTestId('btn-outils-mobile').click();
  return page.getByTestId(testId);
}

/** Capture d'écran pour relecture, seulement quand KORVAN_CAPTURES nomme un dossier. */
export async function capturer(page: Page, nom: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (!dossier) return;
  // En haut de page : l'en-tête collant ne se dessine pas au milieu d'une capture pleine page.
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.screenshot({ path: path.join(dossier, `${nom}.png`), fullPage: true });
}

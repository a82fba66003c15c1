// Gestes communs des parcours : ouvrir l'application dans un onglet, créer le Propriétaire,
// déverrouiller, attendre un texte. Les attentes sont bornées (jamais de sommeil fixe).
import type { Locator, Page } from 'playwright-core';
import type { Navigateur } from '@e2e/outils/navigateur';
import type { ServeurKorvan } from '@e2e/outils/serveur-korvan';

export const TAILLES = {
  bureau: { width: 1280, height: 800 },
  telephone: { width: 390, height: 844 },
  etroit: { width: 360, height: 740 },
} as const;

export type Taille = { width: number; height: number };

// Nouvel onglet (stockage de session vide) ouvert sur l'adresse du mode --serve.
export async function ouvrirOnglet(navigateur: Navigateur, serveur: ServeurKorvan, taille: Taille = TAILLES.bureau): Promise<Page> {
  const page = await navigateur.contexte.newPage();
  await page.setViewportSize(taille);
  await page.goto(serveur.adresse);
  return page;
}

export async function texte(locator: Locator): Promise<string> {
  await locator.waitFor();
  return ((await locator.textContent()) ?? '').trim();
}

// Attend qu'un élément porte exactement ce texte (les réponses du cœur arrivent en différé).
// Rend la main dès que le texte y est ; la borne ne sert qu'à déclarer l'échec, celle de
// Playwright (30 s) : sur une machine chargée, une commande qui dérive deux empreintes (création
// d'un collaborateur) a dépassé 10 s.
export async function attendreTexte(locator: Locator, attendu: string | RegExp, delaiMs = 30_000): Promise<string> {
  const fin = Date.now() + delaiMs;
  let dernier = '';
  for (;;) {
    if ((await locator.count()) > 0) {
      dernier = ((await locator.first().textContent()) ?? '').trim();
      if (typeof attendu === 'string' ? dernier === attendu : attendu.test(dernier)) return dernier;
    }
    if (Date.now() > fin) throw new Error(`Texte attendu ${String(attendu)}, obtenu « ${dernier} »`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export interface Proprietaire {
  identifiant: string;
  pin: string;
  pays?: string;
}

export const PATRON: Proprietaire = { identifiant: 'Patron', pin: '135790' };

// Crée le Propriétaire dès l'étape 1 de l'assistant et attend l'accueil.
export async function creerProprietaire(page: Page, p: Proprietaire = PATRON): Promise<void> {
  await page.getByTestId('champ-identifiant').fill(p.identifiant);
  await page.getByTestId('champ-pin').fill(p.pin);
  if (p.pays) await page.getByTestId('champ-pays').selectOption(p.pays);
  await page.getByTestId('bouton-creer-proprietaire').click();
  await page.getByTestId('accueil').waitFor();
}

export async function deverrouiller(page: Page, identifiant: string, pin: string): Promise<void> {
  const champ = page.getByTestId('login-identifiant');
  await champ.waitFor();
  if ((await champ.evaluate((e) => e.tagName)) === 'SELECT') await champ.selectOption(identifiant);
  else await champ.fill(identifiant);
  await page.getByTestId('login-pin').fill(pin);
  await page.getByTestId('bouton-deverrouiller').click();
}

export async function estVisible(page: Page, testId: string): Promise<boolean> {
  const l = page.getByTestId(testId);
  return (await l.count()) > 0 && (await l.first().isVisible());
}

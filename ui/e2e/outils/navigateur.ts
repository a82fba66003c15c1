// Chromium de Debian piloté par playwright-core, avec un profil neuf à chaque lancement.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';

// Drapeaux de Chromium sans tête, communs aux parcours (certains y ajoutent leurs règles de noms).
export const DRAPEAUX_CHROMIUM = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export interface Navigateur {
  contexte: BrowserContext;
  fermer(): Promise<void>;
}

export async function lancerNavigateur(): Promise<Navigateur> {
  const profil = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-profil-'));
  const contexte = await chromium.launchPersistentContext(profil, {
    executablePath: process.env.KORVAN_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: DRAPEAUX_CHROMIUM,
  });
  return {
    contexte,
    fermer: async () => {
      await contexte.close();
      await rm(profil, { recursive: true, force: true });
    },
  };
}

// Relève les erreurs de la page (exceptions, erreurs de console dont les refus de la politique
// de sécurité du contenu) pour qu'un parcours puisse exiger qu'il n'y en ait aucune.
export function releverErreurs(page: Page): string[] {
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(`exception : ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') erreurs.push(`console : ${m.text()}`);
  });
  return erreurs;
}

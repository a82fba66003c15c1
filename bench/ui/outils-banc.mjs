// Outils communs des bancs de l'interface : korvan-tavelor --serve sur un dossier de données
// neuf, commandes du cœur depuis Node, Chromium sans tête, déverrouillage par le PIN.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(ici, '../../ui/package.json'));
const { chromium } = require('playwright-core');

export const EXECUTABLE_PAR_DEFAUT = join(ici, '../../build/korvan-tavelor');
export const JETON = 'jeton-banc-interface-0123456789abcdef';
export const PIN = '135790';

export function lancerServeur(executable, dossier) {
  const enfant = spawn(executable, ['--serve', '--port', '0', '--data-dir', dossier], {
    env: { ...process.env, KORVAN_JETON: JETON, USERPROFILE: dossier },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((ok, echec) => {
    const lignes = createInterface({ input: enfant.stdout });
    lignes.on('line', (l) => {
      const m = /^http:\/\/127\.0\.0\.1:(\d+)\/#jeton=/.exec(l.trim());
      if (m) ok({ enfant, origine: `http://127.0.0.1:${m[1]}`, adresse: l.trim() });
    });
    enfant.once('exit', (code) => echec(new Error(`korvan-tavelor --serve arrêté (code ${code})`)));
  });
}

export async function commande(origine, nom, args) {
  const r = await fetch(`${origine}/__korvan/commande/${nom}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': JETON },
    body: JSON.stringify(args),
  });
  const corps = await r.json();
  if (!corps.ok) throw new Error(`${nom} : ${corps.erreur}`);
  return corps.resultat;
}

export function lancerNavigateur() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
}

// Un onglet neuf n'a pas la session de l'onglet qui a créé le compte : déverrouillage par le PIN.
export async function ouvrirAccueil(page, adresse) {
  await page.goto(adresse);
  await page.locator('[data-testid="accueil"], [data-testid="ecran-connexion"]').first().waitFor();
  if (await page.getByTestId('ecran-connexion').count()) {
    await page.getByTestId('login-pin').fill(PIN);
    await page.getByTestId('bouton-deverrouiller').click();
  }
  await page.getByTestId('accueil').waitFor();
}

export const mediane = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const ms = (x) => `${x.toFixed(1)} ms`;

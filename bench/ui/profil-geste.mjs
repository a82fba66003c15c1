// Profil du processeur de la page pendant quelques gestes sur une grande table (fonctions les
// plus coûteuses en temps propre), pour trouver ce qui croît avec la table.
//   node bench/ui/profil-geste.mjs [exécutable] [fiches] [recherche|tri|defilement|enregistrement|ouverture]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, ouvrirAccueil, PIN } from './outils-banc.mjs';
import { MODULES, poserFiches } from './fiches-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, nbTexte = '50000', geste = 'recherche'] = process.argv.slice(2);
const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-profil-'));
const { enfant, origine, adresse } = await lancerServeur(executable, dossier);
const navigateur = await lancerNavigateur();
try {
  await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
  await poserFiches(origine, MODULES[4], Number(nbTexte));
  const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await contexte.newPage();
  await ouvrirAccueil(page, adresse);
  await page.waitForTimeout(4000);
  if (geste !== 'ouverture') {
    await page.getByTestId('nav-module5').click();
    await page.locator('[data-testid="liste-module5"] .corps-liste [role="row"]').first().waitFor();
    await page.waitForTimeout(3000);
  }
  const cdp = await contexte.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  if (geste === 'ouverture') {
    // Première ouverture, la lecture d'avance faite : de la table gardée aux lignes et cartes.
    await page.getByTestId('nav-module5').click();
    await page.locator('[data-testid="liste-module5"] .corps-liste [role="row"]').first().waitFor();
    await page.waitForTimeout(2000);
  } else if (geste === 'recherche') {
    await page.getByTestId('recherche-module5').click();
    for (const c of 'sapelli 7') { await page.keyboard.type(c); await page.waitForTimeout(150); }
  } else if (geste === 'tri') {
    const entetes = page.locator('[data-testid="liste-module5"] .entete-colonne');
    for (let i = 0; i < 6; i++) { await entetes.nth(i).click(); await page.waitForTimeout(400); }
  } else if (geste === 'defilement') {
    await page.evaluate(async () => {
      for (let k = 1; k <= 60; k++) { scrollTo(0, ((document.documentElement.scrollHeight - innerHeight) * k) / 60); await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0))); }
    });
  } else {
    await page.getByTestId('modifier-ligne-module5').first().click();
    await page.getByTestId('champ-montant_entree').fill('123456789');
    await page.getByTestId('bouton-enregistrer').click();
    await page.waitForTimeout(1500);
  }
  const { profile } = await cdp.send('Profiler.stop');
  const parId = new Map(profile.nodes.map((n) => [n.id, n]));
  const propre = new Map();
  const dt = profile.timeDeltas;
  profile.samples.forEach((id, i) => {
    const n = parId.get(id);
    const cle = `${n.callFrame.functionName || '(anonyme)'} ${n.callFrame.url.split('/').pop()}:${n.callFrame.lineNumber}:${n.callFrame.columnNumber}`;
    propre.set(cle, (propre.get(cle) ?? 0) + (dt[i] ?? 0) / 1000);
  });
  const tri = [...propre].sort((a, b) => b[1] - a[1]).slice(0, 25);
  for (const [cle, ms] of tri) console.log(`${ms.toFixed(1).padStart(8)} ms  ${cle}`);
} finally {
  await navigateur.close();
  enfant.kill('SIGTERM');
  rmSync(dossier, { recursive: true, force: true });
}

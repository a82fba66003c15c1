// Suppression groupée de toute la liste depuis l'écran : module 5 à N fiches, « Tout
// sélectionner », « Supprimer (N) », confirmation, jusqu'au message « N élément(s) supprimé(s)
// définitivement. ». Deux exécutables côte à côte dans la même exécution (tours alternés) : un
// korvan-tavelor de référence et celui de cet arbre. Mesuré : la durée totale (du clic de
// confirmation au message), la commande supprimer_fiches (envoi à réponse, vue de la page) et la
// plus longue tâche de la page pendant le geste.
//   node bench/ui/suppression-groupee.mjs [exécutable] [exécutable de référence] [fiches] [tours]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, mediane, ouvrirAccueil, PIN } from './outils-banc.mjs';
import { MODULES, poserFiches } from './fiches-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, reference = '', nbTexte = '50000', toursTexte = '2'] = process.argv.slice(2);
const nb = Number(nbTexte);

async function mesurer(exe) {
  const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-suppression-'));
  const { enfant, origine, adresse } = await lancerServeur(exe, dossier);
  const navigateur = await lancerNavigateur();
  try {
    await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
    await poserFiches(origine, MODULES[4], nb);
    const page = await (await navigateur.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    await ouvrirAccueil(page, adresse);
    await page.getByTestId('nav-module5').click();
    await page.waitForFunction(
      (n) => (document.querySelector('[data-testid="compte-module5"]')?.textContent ?? '').replace(/\s/g, '') === `${n}éléments`,
      nb,
      { timeout: 120_000 },
    );
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).check();
    await page.getByRole('button', { name: `Supprimer (${nb})` }).click();
    await page.getByTestId('confirmer-suppression').waitFor();
    // Temps de la page (performance.now) : envoi et réponse de la commande, tâches longues.
    await page.evaluate(() => {
      const w = window;
      w.__banc = { taches: [], envoi: 0, reponse: 0 };
      new PerformanceObserver((l) => {
        for (const e of l.getEntries()) w.__banc.taches.push(e.duration);
      }).observe({ type: 'longtask' });
      const origineFetch = w.fetch.bind(w);
      w.fetch = async (url, init) => {
        const suivie = String(url).includes('supprimer_fiches');
        if (suivie) w.__banc.envoi = performance.now();
        const r = await origineFetch(url, init);
        if (suivie) w.__banc.reponse = performance.now();
        return r;
      };
    });
    const t0 = await page.evaluate(() => performance.now());
    await page.getByTestId('confirmer-suppression').click();
    await page.getByText(`${nb} élément(s) supprimé(s) définitivement.`).waitFor({ timeout: 120_000 });
    const r = await page.evaluate((debut) => ({ ...window.__banc, fin: performance.now(), debut }), t0);
    const vide = await commande(origine, 'lire_table_module', { table: MODULES[4].table });
    if (!Array.isArray(vide) || vide.length !== 0) throw new Error('table non vide après la suppression');
    return { total: r.fin - r.debut, commande: r.reponse - r.envoi, tache: Math.max(0, ...r.taches) };
  } finally {
    await navigateur.close();
    enfant.kill('SIGTERM');
    rmSync(dossier, { recursive: true, force: true });
  }
}

const executables = reference ? [['référence', reference], ['cet arbre', executable]] : [['cet arbre', executable]];
const releves = new Map(executables.map(([nom]) => [nom, []]));
for (let tour = 0; tour < Number(toursTexte); tour++)
  for (const [nom, exe] of executables) {
    const m = await mesurer(exe);
    releves.get(nom).push(m);
    console.log(`${nom} : total ${m.total.toFixed(0)} ms, supprimer_fiches ${m.commande.toFixed(0)} ms, plus longue tâche ${m.tache.toFixed(0)} ms`);
  }
console.log(`\n${nb} fiches, médianes (ms) :`);
console.log('| exécutable | total | supprimer_fiches | plus longue tâche |\n|---|---:|---:|---:|');
for (const [nom, ms] of releves)
  console.log(`| ${nom} | ${mediane(ms.map((m) => m.total)).toFixed(0)} | ${mediane(ms.map((m) => m.commande)).toFixed(0)} | ${mediane(ms.map((m) => m.tache)).toFixed(0)} |`);

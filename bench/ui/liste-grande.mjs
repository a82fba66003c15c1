// Les gestes de l'écran de module sur une grande table, côte à côte avec une petite, dans la
// même exécution : korvan-tavelor --serve sur un dossier neuf par taille, le module 5 (caisse)
// à 500, 5 000 puis 50 000 fiches (les quatre autres modules à 5 000, à 500 pour la petite),
// Chromium sans tête à 1280 × 800 puis 360 × 740. Pour chaque taille et chaque largeur :
//   - ouverture du module (clic → premières lignes et cartes peintes), la première fois après
//     la lecture d'avance de la coquille, puis les fois suivantes ; et à froid, juste après le
//     déverrouillage ;
//   - 20 frappes dans la recherche (frappe → liste filtrée peinte), la pire ;
//   - tri par chaque colonne, dans les deux sens (clic → liste triée peinte), le pire ;
//   - défilement de la première ligne à la dernière (sauts, puis défilement continu) : la plus
//     longue tâche de la page (PerformanceObserver « longtask ») ;
//   - une fiche modifiée puis enregistrée, une fiche supprimée (clic → liste, compte et cartes
//     à jour, peints) ;
//   - la mémoire de la page (tas JavaScript après ramasse-miettes, nœuds du document) et celle
//     des processus de rendu (VmRSS).
// Puis le rapport 50 000 / 500 de chaque geste. Les temps sont pris dans la page, de
// l'événement (timeStamp) à la peinture qui suit (une image d'animation puis une tâche).
// Avec une référence (un autre exécutable, par exemple construit depuis main), les deux passent
// l'un après l'autre sur chaque taille, dans la même exécution : avant et après côte à côte.
//   node bench/ui/liste-grande.mjs [exécutable] [tailles, ex. 500,5000,50000] [référence] [largeurs, ex. 1280]
// Chaque taille mesurée s'écrit aussitôt sur la sortie d'erreur (JSON) : un arrêt en route ne perd
// pas les précédentes.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, mediane, ouvrirAccueil, PIN } from './outils-banc.mjs';
import { MODULES, poserFiches } from './fiches-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, taillesTexte = '500,5000,50000', referenceTexte = '', largeursTexte = '1280,360'] = process.argv.slice(2);
const reference = referenceTexte || undefined;
const tailles = taillesTexte.split(',').map(Number);
// Chaque exécutable mesuré, la référence d'abord.
const versions = reference ? [{ nom: 'avant', executable: reference }, { nom: 'après', executable }] : [{ nom: '', executable }];
const VUES = [{ nom: '1280', width: 1280, height: 800 }, { nom: '360', width: 360, height: 740 }].filter((v) => largeursTexte.split(',').includes(v.nom));
const M5 = MODULES[4];

// Outils posés dans la page : peinture suivante, attente d'une condition, début du dernier geste.
async function poserOutils(page) {
  await page.evaluate(() => {
    const peinture = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    // Large : sur une machine très chargée, la lecture de 50 000 fiches dépasse parfois la minute.
    const attendre = (condition, delai = 240000) => new Promise((ok, ko) => {
      if (condition()) { ok(); return; }
      const obs = new MutationObserver(() => { if (condition()) { obs.disconnect(); clearTimeout(m); ok(); } });
      const m = setTimeout(() => { obs.disconnect(); ko(new Error('condition jamais remplie')); }, delai);
      obs.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
    });
    window.__banc = { peinture, attendre, debut: 0, longues: [] };
    for (const type of ['pointerdown', 'click', 'keydown']) {
      document.addEventListener(type, (e) => { if (type !== 'click' || e.isTrusted) window.__banc.debut = e.timeStamp; }, true);
    }
    // Un caractère hors du clavier (é) arrive sans keydown : le temps part alors de beforeinput.
    document.addEventListener('beforeinput', (e) => { if (e.timeStamp - window.__banc.debut > 200) window.__banc.debut = e.timeStamp; }, true);
    new PerformanceObserver((l) => window.__banc.longues.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
}

// Du début du dernier geste à la peinture qui suit `condition` (texte de fonction de la page).
function duree(page, condition) {
  return page.evaluate(async (texte) => {
    const b = window.__banc;
    const c = new Function(`return (${texte})`)();
    await b.attendre(c);
    await b.peinture();
    return performance.now() - b.debut;
  }, condition.toString());
}

const telephone = (page) => page.viewportSize().width <= 639;
const lignesDessinees = () => document.querySelectorAll('[data-testid="liste-module5"] .corps-liste [role="row"]').length;

async function allerAccueil(page) {
  if (await page.getByTestId('nav-accueil').isVisible()) {
    await page.getByTestId('nav-accueil').click();
  } else {
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-accueil').click();
  }
  await page.getByTestId('accueil').waitFor();
}

// Ouvre le module 5 et mesure jusqu'aux premières lignes et cartes peintes.
async function ouvrir(page) {
  if (telephone(page)) {
    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('plus-module5').click();
  } else {
    await page.getByTestId('nav-module5').click();
  }
  return duree(page, () => document.querySelectorAll('[data-testid="liste-module5"] .corps-liste [role="row"]').length > 0 &&
    document.querySelectorAll('.carte-indicateur').length > 0);
}

async function mesurerVue(navigateur, adresse, vue) {
  const contexte = await navigateur.newContext({ viewport: { width: vue.width, height: vue.height } });
  const page = await contexte.newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  const r = {};

  // À froid : le module ouvert aussitôt après le déverrouillage.
  await ouvrirAccueil(page, adresse);
  await poserOutils(page);
  r.ouvertureFroid = await ouvrir(page);
  // Après la lecture d'avance : page rechargée, quelques secondes sur l'accueil.
  await page.reload();
  await page.getByTestId('accueil').waitFor();
  await page.waitForTimeout(5000);
  await poserOutils(page);
  r.ouverturePremiere = await ouvrir(page);
  const suivantes = [];
  for (let i = 0; i < 5; i++) {
    await allerAccueil(page);
    suivantes.push(await ouvrir(page));
  }
  r.ouverturesSuivantes = suivantes;

  // Recherche : 21 frappes au clavier, la liste filtrée peinte après chacune.
  const recherche = page.getByTestId('recherche-module5');
  const frappes = [];
  for (const texte of ['sapelli 77', 'ébène 12345']) {
    await recherche.fill('');
    await page.waitForTimeout(300);
    await recherche.click();
    for (const caractere of texte) {
      await page.keyboard.type(caractere);
      frappes.push(await duree(page, `() => document.querySelector('[data-testid="recherche-module5"]').value.length > 0`));
      await page.waitForTimeout(60);
    }
  }
  r.frappes = frappes;
  await recherche.fill('');
  await page.waitForTimeout(500);

  // Tri par chaque colonne, croissant puis décroissant.
  const tris = [];
  const entetes = page.locator('[data-testid="liste-module5"] .entete-colonne');
  const nbEntetes = await entetes.count();
  for (let i = 0; i < nbEntetes; i++) {
    for (let s = 0; s < 2; s++) {
      await entetes.nth(i).click();
      const sens = s === 0 ? 'ascending' : 'descending';
      tris.push(await duree(page, `() => document.querySelectorAll('[data-testid="liste-module5"] .entete-colonne')[${i}].getAttribute('aria-sort') === '${sens}'`));
      await page.waitForTimeout(150);
    }
  }
  r.tris = tris;
  // Retour au tri par défaut (date décroissante).
  const date = entetes.nth(1);
  while ((await date.getAttribute('aria-sort')) !== 'descending') await date.click();
  await page.waitForTimeout(300);

  // Défilement jusqu'à la dernière ligne : 150 sauts sur toute la hauteur, puis 120 pas d'un
  // écran vers le haut ; la plus longue tâche de la page pendant ce temps.
  r.defilement = await page.evaluate(async () => {
    const b = window.__banc;
    b.longues = [];
    const hauteur = () => document.documentElement.scrollHeight - innerHeight;
    const t0 = performance.now();
    for (let k = 1; k <= 150; k++) {
      scrollTo(0, (hauteur() * k) / 150);
      await b.peinture();
    }
    const total = Number(document.querySelector('[data-testid="liste-module5"]').getAttribute('aria-rowcount')) - 1;
    const derniere = document.querySelector(`[data-testid="liste-module5"] [aria-rowindex="${total + 1}"]`) !== null;
    for (let k = 0; k < 120; k++) {
      scrollBy(0, -innerHeight * 0.9);
      await b.peinture();
    }
    await new Promise((ok) => setTimeout(ok, 200));
    return { longueMax: Math.max(0, ...b.longues), longues: b.longues.length, derniereAtteinte: derniere, duree: performance.now() - t0 };
  });
  await page.evaluate(() => scrollTo(0, 0));
  await page.waitForTimeout(300);

  // Une fiche modifiée et enregistrée : libellé et montant changent, la liste et les cartes suivent.
  const cartes = () => page.evaluate(() => [...document.querySelectorAll('.carte-indicateur__valeur')].map((e) => e.textContent).join('|'));
  const cartesAvant = await cartes();
  if (telephone(page)) {
    await page.getByTestId('btn-actions-ligne-module5').first().click();
    await page.getByTestId('modifier-ligne-module5').click();
  } else {
    await page.getByTestId('modifier-ligne-module5').first().click();
  }
  const libelle = `Modifiée banc ${Date.now()}`;
  await page.getByTestId('champ-libelle_operation').fill(libelle);
  await page.getByTestId('champ-montant_entree').fill('987654321');
  await page.getByTestId('bouton-enregistrer').click();
  // Liste revenue, cartes changées (le montant compte dans « Total entrée caisse ») ; sur écran
  // large, le nouveau libellé est dans le tableau (le téléphone ne montre pas cette colonne).
  const libelleVisible = telephone(page) ? 'true' : `(document.querySelector('[data-testid="liste-module5"]')?.textContent ?? '').includes(${JSON.stringify(libelle)})`;
  r.enregistrement = await duree(page, `() => document.querySelector('[data-testid="liste-module5"] .corps-liste [role="row"]') !== null && ${libelleVisible} && [...document.querySelectorAll('.carte-indicateur__valeur')].map((e) => e.textContent).join('|') !== ${JSON.stringify(cartesAvant)}`);

  // Une fiche supprimée : le compte baisse.
  const compteAvant = await page.getByTestId('compte-module5').textContent();
  await page.locator('[data-testid="liste-module5"] .corps-liste [role="row"]').first().locator('input[type="checkbox"]').check();
  await page.getByRole('button', { name: 'Supprimer (1)' }).click();
  await page.getByTestId('confirmer-suppression').click();
  r.suppression = await duree(page, `() => document.querySelector('[data-testid="compte-module5"]')?.textContent !== ${JSON.stringify(compteAvant)}`);

  // Mémoire : tas JavaScript après ramasse-miettes et nœuds du document, module ouvert.
  const cdp = await contexte.newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Performance.enable');
  const { metrics } = await cdp.send('Performance.getMetrics');
  const metrique = (nom) => metrics.find((m) => m.name === nom)?.value ?? NaN;
  r.tasMo = metrique('JSHeapUsedSize') / 1e6;
  r.noeuds = metrique('Nodes');
  r.lignesDessinees = await page.evaluate(lignesDessinees);
  r.erreurs = erreurs;
  await contexte.close();
  return r;
}

// VmRSS (Mo) des processus de rendu du navigateur.
async function rssRendu(navigateur) {
  const cdp = await navigateur.newBrowserCDPSession();
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  let total = 0;
  for (const p of processInfo.filter((x) => x.type === 'renderer')) {
    try {
      const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${p.id}/status`, 'utf8'));
      if (m) total += Number(m[1]) / 1024;
    } catch { /* processus déjà fini */ }
  }
  return total;
}

const resultats = {};
for (const taille of tailles) {
  for (const version of versions) {
    const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-liste-'));
    const { enfant, origine, adresse } = await lancerServeur(version.executable, dossier);
    const navigateur = await lancerNavigateur();
    const cle = `${version.nom}${taille}`;
    try {
      await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
      let pose = 0;
      for (const m of MODULES) pose += await poserFiches(origine, m, m === M5 ? taille : Math.min(taille, 5000));
      resultats[cle] = { pose };
      for (const vue of VUES) {
        resultats[cle][vue.nom] = await mesurerVue(navigateur, adresse, vue);
        resultats[cle][vue.nom].rssRenduMo = await rssRendu(navigateur);
        console.error(`${version.nom ? `${version.nom}, ` : ''}${taille} fiches, ${vue.nom} px : fait ${JSON.stringify(resultats[cle][vue.nom])}`);
      }
    } finally {
      await navigateur.close();
      enfant.kill('SIGTERM');
      rmSync(dossier, { recursive: true, force: true });
    }
  }
}

// Tableau : chaque geste, chaque taille, rapport grande / petite.
const pire = (xs) => Math.max(...xs);
const gestes = [
  ['ouverture à froid (juste après le déverrouillage)', (r) => r.ouvertureFroid],
  ['première ouverture (lecture d’avance faite)', (r) => r.ouverturePremiere],
  ['ouvertures suivantes (pire de 5)', (r) => pire(r.ouverturesSuivantes)],
  ['frappe dans la recherche (pire de 21)', (r) => pire(r.frappes)],
  ['frappe dans la recherche (médiane)', (r) => mediane(r.frappes)],
  ['tri par une colonne (pire, chaque colonne et sens)', (r) => pire(r.tris)],
  ['défilement jusqu’à la dernière ligne : plus longue tâche', (r) => r.defilement.longueMax],
  ['fiche enregistrée → liste, compte, cartes', (r) => r.enregistrement],
  ['fiche supprimée → liste, compte, cartes', (r) => r.suppression],
  ['tas JavaScript de la page (Mo)', (r) => r.tasMo],
  ['processus de rendu, VmRSS (Mo)', (r) => r.rssRenduMo],
  ['nœuds du document', (r) => r.noeuds],
];
const petite = Math.min(...tailles);
const grande = Math.max(...tailles);
const colonnes = versions.flatMap((v) => tailles.map((t) => ({ titre: `${v.nom ? `${v.nom} ` : ''}${t}`, cle: `${v.nom}${t}` })));
for (const vue of VUES) {
  console.log(`\n${vue.nom} px — module 5 à ${tailles.join(' / ')} fiches (ms sauf mention)`);
  const rapports = versions.map((v) => `${v.nom ? `${v.nom} ` : ''}${grande} / ${petite}`);
  console.log(`| geste | ${colonnes.map((c) => c.titre).join(' | ')} | ${rapports.join(' | ')} |`);
  console.log(`|---|${colonnes.map(() => '---:').join('|')}|${rapports.map(() => '---:').join('|')}|`);
  for (const [nom, f] of gestes) {
    const v = colonnes.map((c) => f(resultats[c.cle][vue.nom]));
    const r = versions.map((ver) => f(resultats[`${ver.nom}${grande}`][vue.nom]) / f(resultats[`${ver.nom}${petite}`][vue.nom]));
    console.log(`| ${nom} | ${v.map((x) => x.toFixed(nom.includes('nœuds') ? 0 : 1)).join(' | ')} | ${r.map((x) => x.toFixed(2)).join(' | ')} |`);
  }
  for (const c of colonnes) {
    const r = resultats[c.cle][vue.nom];
    console.log(`  ${c.titre} : dernière ligne atteinte ${r.defilement.derniereAtteinte}, ${r.defilement.longues} tâche(s) > 50 ms au défilement, lignes dessinées ${r.lignesDessinees}${r.erreurs.length ? `, erreurs : ${r.erreurs.join(' | ')}` : ''}`);
  }
}
console.log(JSON.stringify(resultats));

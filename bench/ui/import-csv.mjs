// Import CSV d'un gros fichier dans Chromium sans tête contre korvan-tavelor --serve, trois
// chiffres dans la même exécution, chacun sur un dossier de données neuf :
//   1. l'import par l'interface (lots écrits en une transaction), du choix du fichier au message
//      final : durée, états de progression vus, tâches longues de la page ;
//   2. référence « ligne par ligne » : depuis la même page, une commande enregistrer_fiche par
//      ligne, l'une après l'autre (le chemin de l'ancien import, sans le travail de l'écran) ;
//   3. les mêmes lignes par enregistrer_fiches en lots de 250, depuis la page, sans l'écran.
//   node bench/ui/import-csv.mjs [exécutable] [lignes]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, JETON, lancerNavigateur, lancerServeur, ms, ouvrirAccueil, PIN } from './outils-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, nbTexte = '5000'] = process.argv.slice(2);
const nb = Number(nbTexte);
const LOT = 250;

const entete = 'code_ouvrage;designation;categorie;cout_revient;prix_unitaire;delai_jours;statut';
const ligne = (i) => `;Modèle ${i} "sur mesure";Chambre (Lits, Chevets, Armoires);${1000 + i};${2500 + i};${1 + (i % 30)};Actif`;
async function avecServeur(navigateur, travail) {
  const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-import-'));
  const { enfant, origine, adresse } = await lancerServeur(executable, dossier);
  try {
    await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
    const page = await (await navigateur.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
    await ouvrirAccueil(page, adresse);
    return await travail({ page, origine, dossier });
  } finally {
    enfant.kill('SIGTERM');
    rmSync(dossier, { recursive: true, force: true });
  }
}

async function importParInterface({ page, dossier }) {
  const csv = join(dossier, `import-${nb}.csv`);
  writeFileSync(csv, [entete, ...Array.from({ length: nb }, (_, i) => ligne(i))].join('\r\n'));
  await page.getByTestId('nav-module2').click();
  await page.getByTestId('module-module2').waitFor();
  await page.evaluate(() => {
    window.__longues = [];
    new PerformanceObserver((l) => window.__longues.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  const debut = performance.now();
  await page.locator('input[type="file"]').setInputFiles(csv);
  const progressions = new Set();
  const attendu = `${nb} ligne(s) importée(s) depuis le fichier CSV.`;
  for (;;) {
    const p = await page.getByTestId('progression-import').textContent({ timeout: 20 }).catch(() => null);
    if (p) progressions.add(p);
    if ((await page.getByText(attendu).count()) > 0) break;
    await page.waitForTimeout(20);
  }
  const s = (performance.now() - debut) / 1000;
  const longues = await page.evaluate(() => window.__longues);
  const compte = await page.getByTestId('compte-module2').textContent();
  return { s, progressions: progressions.size, longues, compte };
}

// Les commandes partent de la page, comme celles de l'écran (même pile réseau du navigateur).
function ecrituresDepuisPage(page, parLots) {
  return page.evaluate(async ({ nb, LOT, JETON, parLots, modele }) => {
    const appeler = async (nom, args) => {
      const r = await fetch(`/__korvan/commande/${nom}`, {
        method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Korvan-Jeton': JETON }, body: JSON.stringify(args),
      });
      const corps = await r.json();
      if (!corps.ok) throw new Error(`${nom} : ${corps.erreur}`);
      return corps.resultat;
    };
    const fiche = (i) => Object.fromEntries(Object.entries(modele).map(([k, v]) => [k, typeof v === 'string' ? v.replace('#', String(i)) : v + i]));
    const debut = performance.now();
    let ecrites = 0;
    if (parLots) {
      for (let d = 0; d < nb; d += LOT) {
        const fiches = Array.from({ length: Math.min(LOT, nb - d) }, (_, k) => fiche(d + k));
        const r = await appeler('enregistrer_fiches', { table: 'catalogue_ouvrages', fiches, formation: false });
        ecrites += r.resultats.filter((x) => x.fiche).length;
      }
    } else {
      for (let i = 0; i < nb; i++) {
        await appeler('enregistrer_fiche', { table: 'catalogue_ouvrages', fiche: fiche(i), formation: false });
        ecrites++;
      }
    }
    return { s: (performance.now() - debut) / 1000, ecrites };
  }, { nb, LOT, JETON, parLots, modele: { designation: 'Modèle # "sur mesure"', categorie: 'Chambre (Lits, Chevets, Armoires)', cout_revient: 1000, prix_unitaire: 2500, statut: 'Actif' } });
}

const navigateur = await lancerNavigateur();
try {
  const parInterface = await avecServeur(navigateur, importParInterface);
  const ligneParLigne = await avecServeur(navigateur, ({ page }) => ecrituresDepuisPage(page, false));
  const parLots = await avecServeur(navigateur, ({ page }) => ecrituresDepuisPage(page, true));
  console.log(`Import CSV de ${nb} lignes dans le module 2 (Chromium sans tête, 1280 × 800) :`);
  console.log(`  par l'interface, lots de ${LOT} en une transaction      ${parInterface.s.toFixed(2)} s ; ${parInterface.progressions} états de progression vus ; « ${parInterface.compte} »`);
  console.log(`    tâches longues (> 50 ms) : ${parInterface.longues.length}, la plus longue ${ms(Math.max(0, ...parInterface.longues))}`);
  console.log(`  référence : enregistrer_fiche ligne par ligne          ${ligneParLigne.s.toFixed(2)} s (${ligneParLigne.ecrites} fiches)`);
  console.log(`  référence : enregistrer_fiches par lots, sans l'écran  ${parLots.s.toFixed(2)} s (${parLots.ecrites} fiches)`);
  console.log(JSON.stringify({ lignes: nb, lot: LOT, parInterface, ligneParLigne, parLots }));
} finally {
  await navigateur.close();
}

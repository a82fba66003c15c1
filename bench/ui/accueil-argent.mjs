// L'argent de l'atelier sur l'accueil à grande échelle, dans Chromium sans tête contre
// korvan-tavelor --serve : N commandes, N lignes de stock et N opérations de caisse posées par
// lots, puis, dans la même page et la même exécution :
//   1. retour sur l'accueil → carte « Reste à recouvrer » montrant la somme attendue (sommes du
//      cœur, mise en forme, dessin), et les tâches longues de la page pendant ce temps ;
//   2. référence : ouverture de la liste des commandes → premières lignes dessinées ;
//   3. vu de Node, côte à côte : la commande argent_atelier contre l'ancienne lecture des trois
//      tables réduites à leurs champs (lire_champs_module), que la page recalculait ensuite ;
//   4. après une écriture (une commande modifiée), le premier argent_atelier, et la première page
//      des créances (creances_clients, ou la lecture des commandes par lire_champs_module quand
//      l'exécutable ne connaît pas cette commande) ; avec un second exécutable (la version
//      d'avant), les mêmes fiches y sont posées et les deux sont mesurés en alternance.
//   node bench/ui/accueil-argent.mjs [exécutable] [fiches par table] [répétitions] [exécutable d'avant]
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, mediane, ms, ouvrirAccueil, PIN } from './outils-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, nbTexte = '50000', repetitionsTexte = '5', executableAvant] = process.argv.slice(2);
const nb = Number(nbTexte);
const repetitions = Number(repetitionsTexte);
const LOT = 1000;

const date = (i, annee) => `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + (i % 12)).padStart(2, '0')}/${annee}`;
const tables = {
  commandes_menuiserie: (i) => {
    const total = (1 + (i % 4)) * (25000 + (i % 40) * 5000);
    const verse = (i % 3) * 50000;
    return {
      numero_commande: `COM-2026-${String(i).padStart(6, '0')}`, date_commande: date(i, 2026), date_livraison: date(i + 3, 2026),
      nom_client: `Client ${i % 4000}`, quantite: 1 + (i % 4), montant_total: total, montant_verse: verse,
      reste_a_payer: Math.max(0, total - verse), statut: i % 4 === 3 ? 'Livré & Soldé' : 'Vernissage & Finition',
    };
  },
  stock_bois_quincaillerie: (i) => ({ code_matiere: `STO-${i}`, designation: `Planche ${i}`, stock_actuel: i % 20, seuil_alerte: 5, prix_unitaire: 14500 }),
  caisse_menuiserie: (i) => ({ numero_piece: `CAI-${i}`, date_operation: date(i, 2026), montant_entree: i % 2 ? 10000 : 0, montant_sortie: i % 2 ? 0 : 4000 }),
};

const grouper = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-accueil-'));
const dossierAvant = executableAvant ? mkdtempSync(join(tmpdir(), 'korvan-banc-accueil-avant-')) : null;
const { enfant, origine, adresse } = await lancerServeur(executable, dossier);
const avant = executableAvant ? await lancerServeur(executableAvant, dossierAvant) : null;
const navigateur = await lancerNavigateur();

// Pose les mêmes fiches ; rend le reste à recouvrer attendu et les premières commandes posées.
async function poser(o) {
  await commande(o, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
  let total = 0;
  const premieres = [];
  for (const [table, fiche] of Object.entries(tables)) {
    for (let debut = 0; debut < nb; debut += LOT) {
      const lot = Array.from({ length: Math.min(LOT, nb - debut) }, (_, k) => fiche(debut + k));
      const ecrites = await commande(o, 'enregistrer_fiches', { table, fiches: lot });
      if (table === 'commandes_menuiserie') {
        for (const f of lot) total += f.reste_a_payer;
        if (premieres.length < repetitions) premieres.push(...ecrites.resultats.slice(0, repetitions).map((r) => r.fiche ?? r));
      }
    }
  }
  return { total, premieres };
}

try {
  const debutPose = performance.now();
  const { total: reste, premieres } = await poser(origine);
  const poseS = (performance.now() - debutPose) / 1000;
  const premieresAvant = avant ? (await poser(avant.origine)).premieres : [];
  const attendu = `${grouper(reste)} FCFA`;

  const page = await (await navigateur.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  await ouvrirAccueil(page, adresse);
  await page.evaluate(() => {
    window.__longues = [];
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.__longues.push(e.duration);
    }).observe({ type: 'longtask', buffered: false });
  });

  const accueil = [];
  const longues = [];
  const liste = [];
  for (let r = 0; r < repetitions; r++) {
    // Vers un autre écran (la carte se démonte), puis retour sur l'accueil.
    await page.getByTestId('nav-module2').click();
    await page.getByTestId('module-module2').waitFor();
    await page.evaluate(() => (window.__longues = []));
    const t0 = await page.evaluate(() => performance.now());
    await page.getByTestId('nav-accueil').click();
    await page.waitForFunction((a) => document.querySelector('[data-testid="valeur-reste-a-recouvrer"]')?.textContent === a, attendu, { timeout: 120000 });
    const t1 = await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(() => ok(performance.now()), 0))));
    accueil.push(t1 - t0);
    longues.push(await page.evaluate(() => Math.max(0, ...window.__longues)));

    const u0 = await page.evaluate(() => performance.now());
    await page.getByTestId('nav-module1').click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="liste-module1"] .corps-liste [role="row"]').length > 0, undefined, { timeout: 120000 });
    const u1 = await page.evaluate(() => new Promise((ok) => requestAnimationFrame(() => setTimeout(() => ok(performance.now()), 0))));
    liste.push(u1 - u0);
  }

  // 3. Le cœur seul, vu de Node : la commande de l'accueil contre l'ancienne lecture.
  const jour = Math.floor(Date.now() / 86400000);
  const CHAMPS = {
    commandes_menuiserie: ['numero_commande', 'nom_client', 'date_livraison', 'statut', 'reste_a_payer'],
    stock_bois_quincaillerie: ['stock_actuel', 'seuil_alerte'],
    caisse_menuiserie: ['date_operation', 'montant_entree', 'montant_sortie'],
  };
  const sommes = [];
  const lectures = [];
  let octetsSommes = 0;
  let octetsLecture = 0;
  for (let r = 0; r < repetitions; r++) {
    let t = performance.now();
    const a = await commande(origine, 'argent_atelier', { aujourdhui: jour });
    sommes.push(performance.now() - t);
    octetsSommes = JSON.stringify(a).length;
    if (a.resteARecouvrer !== reste) throw new Error(`argent_atelier : ${a.resteARecouvrer} au lieu de ${reste}`);
    t = performance.now();
    octetsLecture = 0;
    for (const [table, champs] of Object.entries(CHAMPS)) octetsLecture += JSON.stringify(await commande(origine, 'lire_champs_module', { table, champs })).length;
    lectures.push(performance.now() - t);
  }

  // 4. Après une écriture : une commande change de reste dû, puis l'accueil et les créances. La
  // page est fermée d'abord : ouverte sur la liste, elle relirait la table à chaque écriture et
  // la mesure serait celle de la liste.
  await page.close();
  const apresEcriture = async (o, fiche, r) => {
    const { op_uuid: _op, ...modifiee } = fiche;
    await commande(o, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { ...modifiee, reste_a_payer: 1000 + r } });
    let t = performance.now();
    const a = await commande(o, 'argent_atelier', { aujourdhui: jour });
    const argent = performance.now() - t;
    if (typeof a.resteARecouvrer !== 'number') throw new Error('argent_atelier : réponse inattendue');
    // La même réponse, gardée : ce qu'il reste à soustraire (transport, mise en JSON).
    t = performance.now();
    await commande(o, 'argent_atelier', { aujourdhui: jour });
    const garde = performance.now() - t;
    t = performance.now();
    let octets;
    try {
      octets = JSON.stringify(await commande(o, 'creances_clients', { debut: 0, nombre: 200 })).length;
    } catch (e) {
      if (!/Commande inconnue/.test(String(e))) throw e;
      octets = JSON.stringify(
        await commande(o, 'lire_champs_module', { table: 'commandes_menuiserie', champs: ['numero_commande', 'nom_client', 'reste_a_payer', 'date_livraison', 'date_commande'] }),
      ).length;
    }
    return { argent, garde, creances: performance.now() - t, octets };
  };
  const mesures = { apres: [], avant: [] };
  for (let r = 0; r < repetitions; r++) {
    mesures.apres.push(await apresEcriture(origine, premieres[r], r));
    if (avant) mesures.avant.push(await apresEcriture(avant.origine, premieresAvant[r], r));
  }

  console.log(`${nb} fiches par table (3 tables) posées en ${poseS.toFixed(1)} s ; reste à recouvrer attendu ${attendu}`);
  console.log(`accueil → carte « Reste à recouvrer » juste : médiane ${ms(mediane(accueil))}, max ${ms(Math.max(...accueil))}`);
  console.log(`  plus longue tâche de la page pendant ce temps : médiane ${ms(mediane(longues))}, max ${ms(Math.max(...longues))}`);
  console.log(`référence, liste des commandes → premières lignes : médiane ${ms(mediane(liste))}, max ${ms(Math.max(...liste))}`);
  console.log(`cœur, argent_atelier : médiane ${ms(mediane(sommes))}, max ${ms(Math.max(...sommes))} (${octetsSommes} octets)`);
  console.log(`référence, lire_champs_module des 3 tables : médiane ${ms(mediane(lectures))}, max ${ms(Math.max(...lectures))} (${(octetsLecture / 1e6).toFixed(1)} Mo)`);
  // Mémoire résidente du serveur (Linux), les apports de l'argent compris.
  const rss = (pid) => {
    try {
      return `${(Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1]) / 1024).toFixed(0)} Mio`;
    } catch {
      return '?';
    }
  };
  for (const [nom, m] of Object.entries(mesures)) {
    if (m.length === 0) continue;
    const libelle = nom === 'apres' ? executable : executableAvant;
    console.log(`après une écriture (${libelle}, mémoire résidente ${rss(nom === 'apres' ? enfant.pid : avant.enfant.pid)}) :`);
    console.log(`  argent_atelier : médiane ${ms(mediane(m.map((x) => x.argent)))}, max ${ms(Math.max(...m.map((x) => x.argent)))} ; aussitôt après, gardé : médiane ${ms(mediane(m.map((x) => x.garde)))}`);
    console.log(`  créances, première page : médiane ${ms(mediane(m.map((x) => x.creances)))}, max ${ms(Math.max(...m.map((x) => x.creances)))} (${m[0].octets} octets)`);
  }
} finally {
  await navigateur.close();
  enfant.kill('SIGTERM');
  avant?.enfant.kill('SIGTERM');
  rmSync(dossier, { recursive: true, force: true });
  if (dossierAvant) rmSync(dossierAvant, { recursive: true, force: true });
}

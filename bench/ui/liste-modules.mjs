// Vitesse de l'écran de module sur une grande table, dans Chromium sans tête contre
// korvan-tavelor --serve : 5 000 commandes dans le module 1, puis
//   1. de l'appui sur le module dans la barre latérale à la liste dessinée (premières lignes
//      peintes), la première fois (lecture de la table par le cœur comprise) puis les fois
//      suivantes, et après un rechargement suivi de quelques secondes sur l'accueil (tables lues
//      d'avance par la coquille), et jusqu'à la dernière des 5 000 lignes dans le tableau ;
//   2. d'une frappe dans la recherche à la liste filtrée dessinée (plusieurs frappes, médiane et
//      maximum), et d'un effacement qui ramène les 5 000 lignes ;
//   3. un import CSV de 5 000 lignes par l'interface : durée, tâches longues de la page,
//      progression annoncée ;
//   4. en référence, dans la même page : un tableau HTML brut des 5 000 lignes visibles (mêmes
//      textes, sans React ni règles), du début de sa construction à sa peinture.
// Les temps sont pris dans la page (performance.now), de l'événement à la peinture suivante
// (une image d'animation puis une tâche : la peinture de l'image a eu lieu).
//   node bench/ui/liste-modules.mjs [exécutable] [fiches] [répétitions]
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, mediane, ms, ouvrirAccueil, PIN,
} from './outils-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, nbTexte = '5000', repetitionsTexte = '5'] = process.argv.slice(2);
const nb = Number(nbTexte);
const repetitions = Number(repetitionsTexte);

// Fiches du module 1, déterministes (statuts variés, montants calculés).
const ouvrages = ['Lit bois massif (2 ou 3 places)', 'Table à manger + chaises', 'Porte pleine / Isoplane',
                  'Fenêtre bois & persiennes', 'Armoire / Dressing / Buffet'];
const statuts = ['Devis validé / Débit bois', 'En assemblage / Rabotage', 'Vernissage & Finition', 'Livré & Soldé'];
const quartiers = ['Poto-Poto', 'Bacongo', 'Moungali', 'Ouenzé', 'Talangaï', 'Mfilou', 'Makélékélé'];
function fiche(i) {
  const quantite = 1 + (i % 6), prix = 25000 + (i % 40) * 5000, verse = (i % 3) * 50000, total = quantite * prix;
  return {
    numero_commande: `COM-2026-${String(i % 10000).padStart(4, '0')}`,
    date_commande: `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + (i % 12)).padStart(2, '0')}/2026`,
    date_livraison: `${String(1 + ((i + 7) % 28)).padStart(2, '0')}/${String(1 + ((i + 3) % 12)).padStart(2, '0')}/2027`,
    nom_client: `Client ${i} (quartier ${quartiers[i % quartiers.length]})`,
    ouvrage_bois: ouvrages[i % ouvrages.length],
    essence_bois: 'Iroko massif',
    quantite, prix_unitaire: prix, montant_total: total, montant_verse: verse,
    reste_a_payer: Math.max(0, total - verse),
    mode_paiement: 'Espèces',
    statut: statuts[i % statuts.length],
    observations: 'Dimensions 190 x 90 cm, vernis satiné deux couches, pose comprise au domicile du client.',
  };
}

const dossier = mkdtempSync(join(tmpdir(), 'korvan-banc-interface-'));
const { enfant, origine, adresse } = await lancerServeur(executable, dossier);
const navigateur = await lancerNavigateur();

try {
  await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
  const debutPose = performance.now();
  // Quatre écritures en vol : le cœur sert chaque commande sur son fil.
  let suivante = 0;
  await Promise.all(Array.from({ length: 4 }, async () => {
    while (suivante < nb) {
      const i = suivante++;
      await commande(origine, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: fiche(i) });
    }
  }));
  const poseS = (performance.now() - debutPose) / 1000;

  const page = await (await navigateur.newContext({ viewport: { width: 1280, height: 800 } })).newPage();
  const erreurs = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  await ouvrirAccueil(page, adresse);

  // Outils de mesure posés dans la page (à reposer après un rechargement).
  const poserOutils = () => page.evaluate(() => {
    // Après la peinture de l'image qui suit : une image d'animation, puis une tâche.
    const peinture = () => new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
    const attendre = (condition) => new Promise((ok) => {
      if (condition()) { ok(); return; }
      const obs = new MutationObserver(() => { if (condition()) { obs.disconnect(); ok(); } });
      obs.observe(document.body, { childList: true, subtree: true, characterData: true });
    });
    const lignesListe = () => document.querySelectorAll('[data-testid="liste-module1"] .groupe-lignes [role="row"]').length;
    window.__banc = { peinture, attendre, lignesListe };
  });
  await poserOutils();
  const ouvrirModule1 = () => page.evaluate(async (total) => {
    const b = window.__banc;
    const bouton = document.querySelector('[data-testid="nav-module1"]');
    const t0 = performance.now();
    bouton.click();
    await b.attendre(() => b.lignesListe() > 0);
    await b.peinture();
    const t1 = performance.now();
    await b.attendre(() => b.lignesListe() >= total);
    await b.peinture();
    return [t1 - t0, performance.now() - t0];
  }, nb);

  const ouvertures = [], toutes = [];
  for (let r = 0; r < repetitions; r++) {
    await page.getByTestId('nav-accueil').click();
    await page.getByTestId('accueil').waitFor();
    const [dessin, complet] = await ouvrirModule1();
    ouvertures.push(dessin);
    toutes.push(complet);
  }
  // Part de la lecture de la table (requête au cœur, réponse comprise) dans la première ouverture.
  const lectures = await page.evaluate(() =>
    performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/lire_table_module')).map((e) => e.duration));

  // Page rechargée, quelques secondes sur l'accueil : la coquille a lu les tables d'avance.
  await page.reload();
  await page.getByTestId('accueil').waitFor();
  await page.waitForTimeout(4000);
  await poserOutils();
  const [apresLectureAvance] = await ouvrirModule1();

  // Frappes dans la recherche : vraie saisie clavier. React applique une saisie pendant
  // l'événement même ; le temps va de l'appui (keydown) à la peinture qui suit l'événement input.
  const recherche = page.getByTestId('recherche-module1');
  await recherche.click();
  await page.evaluate(() => {
    window.__mesures = [];
    window.__dernierInput = -1;
    document.addEventListener('keydown', (e) => { window.__debutFrappe = e.timeStamp; }, true);
    // Un caractère hors du clavier (é) arrive sans keydown : le temps part alors de beforeinput.
    document.addEventListener('beforeinput', (e) => {
      if (!(window.__debutFrappe > window.__dernierInput)) window.__debutFrappe = e.timeStamp;
    }, true);
    document.addEventListener('input', (e) => {
      const debut = window.__debutFrappe;
      window.__dernierInput = e.timeStamp;
      window.__banc.peinture().then(() => window.__mesures.push(performance.now() - debut));
    }, true);
  });
  const frappes = [];
  for (const texte of ['client 4242', 'poto', 'livré & soldé']) {
    await recherche.fill('');
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__mesures = []; });
    for (const caractere of texte) {
      await page.keyboard.type(caractere);
      await page.waitForTimeout(120);
    }
    const mesures = await page.evaluate(() => window.__mesures);
    [...texte].forEach((_, i) => frappes.push({ texte: texte.slice(0, i + 1), ms: mesures[i] ?? NaN }));
  }
  const effacements = [];
  for (let r = 0; r < repetitions; r++) {
    await recherche.fill('client 4242');
    await page.waitForTimeout(300);
    await page.evaluate(() => { window.__mesures = []; });
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.waitForTimeout(300);
    effacements.push(await page.evaluate(() => window.__mesures.at(-1) ?? NaN));
  }

  // Référence : tableau HTML brut des 5 000 lignes, mêmes textes, construit d'un coup.
  await recherche.fill('');
  await page.waitForTimeout(500);
  const reference = await page.evaluate(async (total) => {
    const b = window.__banc;
    await b.attendre(() => b.lignesListe() >= total);
    const textes = [...document.querySelectorAll('[data-testid="liste-module1"] .groupe-lignes [role="row"]')].map((tr) =>
      [...tr.querySelectorAll('[role="cell"]')].map((td) => td.textContent));
    const hote = document.createElement('div');
    document.body.appendChild(hote);
    const t0 = performance.now();
    const table = document.createElement('table');
    const corps = document.createElement('tbody');
    for (const ligne of textes) {
      const tr = document.createElement('tr');
      for (const t of ligne) { const td = document.createElement('td'); td.textContent = t; tr.appendChild(td); }
      corps.appendChild(tr);
    }
    table.appendChild(corps);
    hote.appendChild(table);
    await b.peinture();
    const duree = performance.now() - t0;
    hote.remove();
    return duree;
  }, nb);

  // Import CSV de 5 000 lignes dans le module 2 par l'interface : une écriture du cœur par ligne ;
  // la page doit rester réactive (tâches longues relevées) et annoncer sa progression.
  const csv = join(dossier, 'import-5000.csv');
  const lignesCsv = ['code_ouvrage;designation;categorie;cout_revient;prix_unitaire;delai_jours;statut'];
  for (let i = 0; i < nb; i++) lignesCsv.push(`;Modèle ${i} "sur mesure";Chambre (Lits, Chevets, Armoires);${1000 + i};${2500 + i};${1 + (i % 30)};Actif`);
  writeFileSync(csv, lignesCsv.join('\r\n'));
  await page.getByTestId('nav-module2').click();
  await page.getByTestId('module-module2').waitFor();
  await page.evaluate(() => {
    window.__longues = [];
    new PerformanceObserver((l) => window.__longues.push(...l.getEntries().map((e) => e.duration))).observe({ type: 'longtask' });
  });
  const debutImport = performance.now();
  await page.locator('input[type="file"]').setInputFiles(csv);
  const progressions = new Set();
  const attendu = `${nb} ligne(s) importée(s) depuis le fichier CSV.`;
  for (;;) {
    const p = await page.getByTestId('progression-import').textContent({ timeout: 50 }).catch(() => null);
    if (p) progressions.add(p);
    if ((await page.getByText(attendu).count()) > 0) break;
    await page.waitForTimeout(250);
  }
  const importS = (performance.now() - debutImport) / 1000;
  const longues = await page.evaluate(() => window.__longues);
  const compteModule2 = await page.getByTestId('compte-module2').textContent();

  const valides = frappes.filter((f) => Number.isFinite(f.ms));
  console.log(`Écran de module, ${nb} commandes dans le module 1 (Chromium sans tête, 1280 × 800, ${repetitions} répétitions) :`);
  console.log(`  pose des fiches par enregistrer_fiche (4 en vol)        ${poseS.toFixed(1)} s`);
  const [premiere, ...suivantes] = ouvertures;
  console.log(`  première ouverture → liste dessinée (lecture du cœur)    ${ms(premiere)}, dont lecture lire_table_module ${ms(lectures[0] ?? NaN)}`);
  console.log(`  première ouverture après 4 s sur l'accueil (lecture d'avance faite) ${ms(apresLectureAvance)}`);
  console.log(`  ouvertures suivantes → liste dessinée                    médiane ${ms(mediane(suivantes))}, max ${ms(Math.max(...suivantes))}`);
  console.log(`  ouverture du module → les ${nb} lignes dans le tableau   médiane ${ms(mediane(toutes))}, max ${ms(Math.max(...toutes))}`);
  console.log(`  frappe dans la recherche → liste filtrée dessinée        médiane ${ms(mediane(valides.map((f) => f.ms)))}, max ${ms(Math.max(...valides.map((f) => f.ms)))} (${valides.length} frappes)`);
  console.log(`    détail : ${valides.map((f) => `« ${f.texte} » ${f.ms.toFixed(0)}`).join(', ')}`);
  console.log(`  effacement de la recherche → liste complète redessinée   médiane ${ms(mediane(effacements))}, max ${ms(Math.max(...effacements))}`);
  console.log(`  import CSV de ${nb} lignes (une écriture par ligne)     ${importS.toFixed(1)} s ; ${progressions.size} états de progression vus ; « ${compteModule2} »`);
  console.log(`    tâches longues (> 50 ms) pendant l'import : ${longues.length}, la plus longue ${ms(Math.max(0, ...longues))}`);
  console.log(`  référence : tableau HTML brut de ${nb} lignes, peint      ${ms(reference)}`);
  if (erreurs.length) console.log(`  erreurs de la page : ${erreurs.join(' | ')}`);
  console.log(JSON.stringify({ fiches: nb, poseS, ouvertures, apresLectureAvance, toutes, frappes, effacements, reference, importS, longues }));
} finally {
  await navigateur.close();
  enfant.kill('SIGTERM');
  rmSync(dossier, { recursive: true, force: true });
}

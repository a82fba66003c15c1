// Compare, dans une même exécution, les écritures journalisées du magasin natif (bench_store)
// et le même travail dans IndexedDB de Chromium sans tête, sur les mêmes fiches. Les deux
// avancent par tranches alternées pour subir la même charge de la machine (disque partagé).
//   node bench/store/comparer.mjs <chemin de bench_store> [fiches] [entrées du journal] [tranches]
// KORVAN_DURABILITES (par défaut "default,strict") : durabilités IndexedDB mesurées.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const ici = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(ici, '../../ui/package.json'));
const { chromium } = require('playwright-core');

const [binaire, nbTexte = '10000', entreesTexte = '100000', tranchesTexte = '10'] = process.argv.slice(2);
if (!binaire) {
  console.error('usage : node comparer.mjs <bench_store> [fiches] [entrées du journal] [tranches]');
  process.exit(2);
}
const nb = Number(nbTexte), tranches = Number(tranchesTexte);
const durabilites = (process.env.KORVAN_DURABILITES || 'default,strict').split(',');

// Fiches du module 1, déterministes, sans id : chaque écriture est une création.
const ouvrages = ['Lit bois massif (2 ou 3 places)', 'Table à manger + chaises', 'Porte pleine / Isoplane',
                  'Fenêtre bois & persiennes', 'Armoire / Dressing / Buffet'];
const fiches = Array.from({ length: nb }, (_, i) => {
  const quantite = 1 + (i % 6), prix = 25000 + (i % 40) * 5000, verse = (i % 3) * 50000;
  const total = Math.max(0, quantite * prix);
  return {
    numero_commande: `COM-2026-${String(i % 10000).padStart(4, '0')}`,
    date_commande: `${String(1 + (i % 28)).padStart(2, '0')}/11/2026`,
    date_livraison: `${String(1 + ((i + 7) % 28)).padStart(2, '0')}/12/2026`,
    nom_client: `Client ${i} (quartier Poto-Poto)`,
    ouvrage_bois: ouvrages[i % ouvrages.length],
    essence_bois: 'Iroko massif',
    quantite, prix_unitaire: prix, montant_total: total, montant_verse: verse,
    reste_a_payer: Math.max(0, total - verse),
    mode_paiement: 'Espèces',
    statut: 'Devis validé / Débit bois',
    observations: 'Dimensions 190 x 90 cm, vernis satiné deux couches, pose comprise au domicile du client.',
    est_exemple: false,
  };
});

// Processus natif piloté ligne à ligne.
function lancerNatif() {
  const enfant = spawn(binaire, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lignes = createInterface({ input: enfant.stdout })[Symbol.asyncIterator]();
  return {
    async demander(commande) {
      enfant.stdin.write(commande + '\n');
      const { value, done } = await lignes.next();
      if (done) throw new Error('bench_store s\'est arrêté');
      const r = JSON.parse(value);
      if (r.erreur) throw new Error('bench_store : ' + r.erreur);
      return r;
    },
    fermer() { enfant.stdin.end(); },
  };
}

const dossier = mkdtempSync(join(tmpdir(), 'korvan-comparaison-'));
const cheminFiches = join(dossier, 'fiches.json');
writeFileSync(cheminFiches, JSON.stringify(fiches));
const pages = { '/': readFileSync(join(ici, 'indexeddb.html')), '/fiches.json': readFileSync(cheminFiches) };
const serveur = createServer((req, res) => {
  const corps = pages[req.url];
  if (!corps) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'content-type': req.url === '/' ? 'text/html; charset=utf-8' : 'application/json' });
  res.end(corps);
});
await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
const navigateur = await chromium.launch({
  executablePath: process.env.KORVAN_CHROMIUM || '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const natif = lancerNatif();

try {
  // Page servie sur 127.0.0.1 : contexte sûr, Web Crypto disponible.
  const page = await (await navigateur.newContext()).newPage();
  await page.goto(`http://127.0.0.1:${serveur.address().port}/`);
  await natif.demander(`ouvrir ${cheminFiches}`);
  for (const d of durabilites) await page.evaluate((x) => window.preparer(x), d);
  const sondes = [(await natif.demander('sonder')).fdatasyncMs];

  const temps = { natif: 0 };
  let processeurNatif = 0;
  for (const d of durabilites) temps[d] = 0;
  const pas = Math.ceil(nb / tranches);
  for (let debut = 0; debut < nb; debut += pas) {
    const fin = Math.min(nb, debut + pas);
    const tranche = await natif.demander(`ecrire ${debut} ${fin}`);
    temps.natif += tranche.secondes;
    processeurNatif += tranche.processeur;
    for (const d of durabilites) temps[d] += await page.evaluate(([x, a, b]) => window.ecrire(x, a, b), [d, debut, fin]);
  }
  sondes.push((await natif.demander('sonder')).fdatasyncMs);
  const controle = await natif.demander('controler');
  if (!controle.intact || controle.total !== nb) throw new Error('journal natif incohérent');
  for (const d of durabilites) {
    const n = await page.evaluate((x) => window.controler(x), d);
    if (n !== nb) throw new Error(`journal IndexedDB (${d}) incohérent : ${n}`);
  }
  const verification = await natif.demander(`verifier ${entreesTexte}`);

  const parSeconde = (s) => nb / s;
  const ligne = (nom, s) => `  ${nom.padEnd(46)} ${parSeconde(s).toFixed(0).padStart(7)} écritures/s  (${s.toFixed(2)} s)`;
  console.log(`Écritures journalisées de ${nb} fiches, une transaction par écriture, ${tranches} tranches alternées :`);
  console.log(ligne('SQLite natif (WAL, synchronous=FULL)', temps.natif));
  for (const d of durabilites) console.log(ligne(`IndexedDB Chromium (durabilité ${d})`, temps[d]));
  for (const d of durabilites) {
    console.log(`  Rapport natif / IndexedDB ${d.padEnd(8)} : ${(temps[d] / temps.natif).toFixed(2)}×`);
  }
  console.log(`  Temps processeur natif : ${(processeurNatif / nb * 1000).toFixed(3)} ms par écriture`);
  console.log(`  fdatasync de 4 Kio sur ce disque : ${sondes.map((x) => x.toFixed(3)).join(' ms au début, ')} ms à la fin`);
  console.log(`Vérification d'un journal de ${verification.entrees} entrées : ` +
              `${verification.secondes.map((s) => s.toFixed(3)).join(' s, ')} s ` +
              `(processeur ${verification.processeur.map((s) => s.toFixed(3)).join(' s, ')} s) ; ` +
              `ouverture de cette base : ${verification.ouverture.toFixed(3)} s`);
  console.log(JSON.stringify({ fiches: nb, secondes: temps, processeurNatif, sondesFdatasyncMs: sondes, verification }));
} finally {
  natif.fermer();
  await navigateur.close();
  serveur.close();
  rmSync(dossier, { recursive: true, force: true });
}

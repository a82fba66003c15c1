// Deux installations (deux processus --serve, deux dossiers de données et de documents)
// échangent leurs fiches par paquets dans les deux sens. Une fiche changée des deux côtés donne
// un conflit de chaque côté, réglé « local » sur l'un et « distant » sur l'autre ; l'échange
// suivant n'en trouve plus, et les deux bases (lues par sqlite3, hors du programme) tiennent
// les mêmes fiches, comparées par valeur.
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cheminLinux } from '@e2e/outils/chemins';
import { commandeReussie } from '@e2e/outils/commandes';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

type Fiche = Record<string, unknown>;
interface Poste {
  nom: string;
  serveur: ServeurKorvan;
  documents: string;
}
interface BilanImport {
  ajoutes: number;
  misAJour: number;
  supprimes: number;
  conflits: { table: string; id: string; source: string }[];
  message: string;
}

const TABLES = ['commandes_menuiserie', 'catalogue_ouvrages', 'stock_bois_quincaillerie', 'personnel_atelier', 'caisse_menuiserie'];
let a: Poste;
let b: Poste;
const dossiers: string[] = [];
const ancienProfil = process.env.USERPROFILE;

async function ouvrirPoste(nom: string): Promise<Poste> {
  const documents = await mkdtemp(path.join(tmpdir(), `korvan-e2e-${nom}-profil-`));
  const donnees = await mkdtemp(path.join(tmpdir(), `korvan-e2e-${nom}-donnees-`));
  dossiers.push(documents, donnees);
  // Chaque programme hérite de son dossier de documents au lancement.
  process.env.USERPROFILE = documents;
  const serveur = await lancerServeur(`jeton-e2e-sync-${nom}-0123456789`, { dossierDonnees: donnees });
  await commandeReussie(serveur, 'creer_proprietaire', { identifiant: `patron-${nom}`, pin: '135790' });
  return { nom, serveur, documents };
}

const enregistrer = (p: Poste, table: string, fiche: Fiche) => commandeReussie<Fiche>(p.serveur, 'enregistrer_fiche', { table, fiche });

async function envoyer(de: Poste, vers: Poste): Promise<BilanImport> {
  const exporte = await commandeReussie<{ ok: boolean; chemin: string }>(de.serveur, 'exporter_paquet_sync');
  expect(exporte.ok).toBe(true);
  const chemin = cheminLinux(exporte.chemin);
  expect(path.dirname(chemin)).toBe(path.join(de.documents, 'Documents', 'KORVAN Tavelor'));
  expect(path.basename(chemin)).toMatch(/^sync-ztr-\d+\.json$/);
  return commandeReussie<BilanImport>(vers.serveur, 'importer_paquet_sync', { texte: await readFile(chemin, 'utf8') });
}

// Fiches d'une base lues par sqlite3, sans `op_uuid` ni `modifie_le` (propres à chaque écriture),
// membres triés : une forme comparable par valeur.
function fichesParValeur(fichierBase: string): Record<string, Fiche[]> {
  const r: Record<string, Fiche[]> = {};
  for (const table of TABLES) {
    const sortie = execFileSync('sqlite3', ['-readonly', fichierBase, `SELECT donnees FROM ${table} ORDER BY json_extract(donnees, '$.id')`], { encoding: 'utf8' });
    r[table] = sortie
      .split('\n')
      .filter((l) => l.trim() !== '')
      .map((l) => {
        const f = JSON.parse(l) as Fiche;
        delete f.op_uuid;
        delete f.modifie_le;
        return Object.fromEntries(Object.entries(f).sort(([x], [y]) => x.localeCompare(y)));
      });
  }
  return r;
}

beforeAll(async () => {
  a = await ouvrirPoste('a');
  b = await ouvrirPoste('b');
  process.env.USERPROFILE = ancienProfil;
});

afterAll(async () => {
  await a?.serveur.arreter();
  await b?.serveur.arreter();
  if (ancienProfil === undefined) delete process.env.USERPROFILE;
  else process.env.USERPROFILE = ancienProfil;
  for (const d of dossiers) await rm(d, { recursive: true, force: true });
});

describe('deux installations échangent leurs paquets', () => {
  let commande: Fiche;

  it('les fiches de chacun passent chez l’autre, sans conflit', async () => {
    commande = await enregistrer(a, 'commandes_menuiserie', { numero_commande: 'CMD-A-1', nom_client: 'Mme Ngoma', montant_total: 240000 });
    await enregistrer(a, 'stock_bois_quincaillerie', { code_matiere: 'BOI-A-1', designation: 'Iroko 27 mm' });
    await enregistrer(b, 'caisse_menuiserie', { numero_piece: 'CAI-B-1', libelle_operation: 'Acompte', montant_entree: 50000 });

    const versB = await envoyer(a, b);
    expect(versB.message).toBe('Synchronisation : 2 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
    const versA = await envoyer(b, a);
    expect(versA.message).toBe('Synchronisation : 1 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.');
  });

  it('une fiche changée des deux côtés : un conflit de chaque côté, réglé local ici, distant là', async () => {
    // Chaque modification porte un op_uuid neuf, comme depuis le formulaire.
    const surA = await enregistrer(a, 'commandes_menuiserie', { ...commande, op_uuid: randomUUID(), montant_total: 300000 });
    const lueSurB = (await commandeReussie<Fiche[]>(b.serveur, 'lire_table_module', { table: 'commandes_menuiserie' })).find((f) => f.id === commande.id);
    const surB = await enregistrer(b, 'commandes_menuiserie', { ...lueSurB, op_uuid: randomUUID(), nom_client: 'Mme Ngoma (villa Les Palmiers)' });
    expect(surA.version_enregistrement).toBe(2);
    expect(surB.version_enregistrement).toBe(2);

    // Les deux paquets partent avant que l'un ou l'autre ne règle quoi que ce soit.
    const exportA = await commandeReussie<{ chemin: string }>(a.serveur, 'exporter_paquet_sync');
    const exportB = await commandeReussie<{ chemin: string }>(b.serveur, 'exporter_paquet_sync');
    const chezB = await commandeReussie<BilanImport>(b.serveur, 'importer_paquet_sync', { texte: await readFile(cheminLinux(exportA.chemin), 'utf8') });
    const chezA = await commandeReussie<BilanImport>(a.serveur, 'importer_paquet_sync', { texte: await readFile(cheminLinux(exportB.chemin), 'utf8') });
    for (const bilan of [chezA, chezB]) {
      expect(bilan.message).toBe('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
      expect(bilan.conflits.map((c) => [c.table, c.id, c.source])).toEqual([['commandes_menuiserie', commande.id, 'paquet']]);
    }
    // Les conflits attendent dans le cœur.
    expect(await commandeReussie<unknown[]>(a.serveur, 'conflits_sync')).toHaveLength(1);

    const reglesA = await commandeReussie<{ message: string }>(a.serveur, 'resoudre_conflit_sync', { table: 'commandes_menuiserie', id: commande.id, choix: 'local' });
    expect(reglesA.message).toBe(`Conflit résolu sur ${String(commande.id).slice(0, 10)} (version locale conservée).`);
    const reglesB = await commandeReussie<{ message: string }>(b.serveur, 'resoudre_conflit_sync', { table: 'commandes_menuiserie', id: commande.id, choix: 'distant' });
    expect(reglesB.message).toBe(`Conflit résolu sur ${String(commande.id).slice(0, 10)} (version distante appliquée).`);
  });

  it('l’échange suivant ne trouve plus de conflit, et les deux bases tiennent les mêmes fiches', async () => {
    for (const [de, vers] of [[a, b], [b, a]] as const) {
      const bilan = await envoyer(de, vers);
      expect(bilan.conflits).toEqual([]);
      expect(bilan.message).toMatch(/ 0 conflit\(s\) à arbitrer\.$/);
    }
    const dossierA = a.serveur.dossierDonnees;
    const dossierB = b.serveur.dossierDonnees;
    await a.serveur.arreter();
    await b.serveur.arreter();
    const fichier = 'korvan_com_korvan_tavelor.sqlite3';
    const baseA = fichesParValeur(path.join(dossierA, fichier));
    const baseB = fichesParValeur(path.join(dossierB, fichier));
    expect(baseA).toEqual(baseB);
    const commandes = baseA.commandes_menuiserie ?? [];
    expect(commandes).toHaveLength(1);
    expect(commandes[0]?.montant_total).toBe(300000);
    expect(commandes[0]?.nom_client).toBe('Mme Ngoma');
    expect(baseA.caisse_menuiserie).toHaveLength(1);
    expect(baseA.stock_bois_quincaillerie).toHaveLength(1);
  });
});

// Interopérabilité de la sauvegarde chiffrée avec une implémentation indépendante (node:crypto),
// par le pont du mode --serve, sans écran : un fichier exporté par l'application est ouvert par
// pbkdf2Sync + createDecipheriv('aes-256-gcm'), et un fichier fabriqué ici est restauré par
// l'application. USERPROFILE pointe vers un dossier temporaire : le fichier y est écrit.
import { createCipheriv, createDecipheriv, pbkdf2Sync, randomBytes, randomUUID } from 'node:crypto';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { commandeReussie, envoyerCommande } from '@e2e/outils/commandes';
import { cheminLinux } from '@e2e/outils/chemins';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';

const JETON = 'jeton-e2e-sauvegarde-0123456789';
const PHRASE = 'Phrase d’atelier à Pointe-Noire';
const TABLES = ['commandes_menuiserie', 'catalogue_ouvrages', 'stock_bois_quincaillerie', 'personnel_atelier', 'caisse_menuiserie'] as const;

interface FichierSauvegarde {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

type Fiche = Record<string, unknown>;

let profil: string;
let ancienProfil: string | undefined;
let serveur: ServeurKorvan;

function chiffrer(charge: unknown, phrase: string, iterations: number): FichierSauvegarde {
  const sel = randomBytes(16);
  const iv = randomBytes(12);
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), sel, iterations, 32, 'sha256');
  const c = createCipheriv('aes-256-gcm', cle, iv);
  const chiffre = Buffer.concat([c.update(JSON.stringify(charge), 'utf8'), c.final(), c.getAuthTag()]);
  return { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel: [...sel], iv: [...iv], donnees: [...chiffre] };
}

function dechiffrer(f: FichierSauvegarde, phrase: string): string {
  const cle = pbkdf2Sync(Buffer.from(phrase, 'utf8'), Buffer.from(f.sel), f.iterations || 600_000, 32, 'sha256');
  const donnees = Buffer.from(f.donnees);
  const d = createDecipheriv('aes-256-gcm', cle, Buffer.from(f.iv));
  d.setAuthTag(donnees.subarray(donnees.length - 16));
  return Buffer.concat([d.update(donnees.subarray(0, donnees.length - 16)), d.final()]).toString('utf8');
}

async function lireTable(table: string): Promise<Fiche[]> {
  return commandeReussie<Fiche[]>(serveur, 'lire_table_module', { table });
}

beforeAll(async () => {
  profil = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-profil-'));
  ancienProfil = process.env.USERPROFILE;
  process.env.USERPROFILE = profil; // hérité par le programme lancé
  serveur = await lancerServeur(JETON);
  await commandeReussie(serveur, 'creer_proprietaire', { identifiant: 'patron', pin: '135790', nomOrganisme: 'Atelier stockée' });
  await commandeReussie(serveur, 'enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { nom_client: 'Mme Ngoma', montant_total: 240000 } });
  await commandeReussie(serveur, 'enregistrer_fiche', { table: 'caisse_menuiserie', fiche: { libelle_operation: 'Acompte « porte »' } });
});

afterAll(async () => {
  await serveur?.arreter();
  if (ancienProfil === undefined) delete process.env.USERPROFILE;
  else process.env.USERPROFILE = ancienProfil;
  await rm(profil, { recursive: true, force: true });
});

describe('sauvegarde chiffrée et node:crypto', () => {
  it('un fichier exporté par l’application s’ouvre avec node:crypto', async () => {
    const enUsage = { nomOrganisme: 'Menuiserie du Plateau (non enregistrée)', devise: 'FCFA' };
    const avant = Object.fromEntries(await Promise.all(TABLES.map(async (t) => [t, await lireTable(t)] as const)));
    const reponse = await commandeReussie<{ ok: boolean; chemin: string; message: string }>(serveur, 'exporter_sauvegarde', { phrase: PHRASE, structure: enUsage });
    expect(reponse.message).toBe(`Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${reponse.chemin}`);
    const r = { ...reponse, chemin: cheminLinux(reponse.chemin) };
    const dossier = path.join(profil, 'Documents', 'KORVAN Tavelor');
    expect(r.ok).toBe(true);
    expect(path.dirname(r.chemin)).toBe(dossier);
    expect(path.basename(r.chemin)).toMatch(/^ztr-sauvegarde-\d{13}\.korvan\.json$/);
    expect(await readdir(dossier)).toEqual([path.basename(r.chemin)]);

    const texte = await readFile(r.chemin, 'utf8');
    const fichier = JSON.parse(texte) as FichierSauvegarde;
    expect(texte).toBe(JSON.stringify(fichier, null, 2));
    expect(Object.keys(fichier)).toEqual(['version', 'algorithme', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
    expect([fichier.version, fichier.algorithme, fichier.kdf, fichier.iterations]).toEqual([1, 'AES-256-GCM', 'PBKDF2-SHA-256', 600000]);
    expect([fichier.sel.length, fichier.iv.length]).toEqual([16, 12]);

    const clair = dechiffrer(fichier, PHRASE);
    const charge = JSON.parse(clair) as Record<string, unknown>;
    expect(clair).toBe(JSON.stringify(charge)); // compacte
    expect(Object.keys(charge)).toEqual(['application', 'exporte_le', 'structure', ...TABLES]);
    expect(charge.application).toBe('com.korvan.tavelor');
    expect(charge.exporte_le).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(new Date(charge.exporte_le as string).getTime()).toBe(Number(/(\d{13})/.exec(r.chemin)![1]));
    expect(charge.structure).toEqual(enUsage);
    for (const t of TABLES) expect(charge[t]).toEqual(avant[t]);
    expect(() => dechiffrer(fichier, `${PHRASE} `)).toThrow();
  });

  it('un fichier fabriqué par node:crypto est restauré par l’application', async () => {
    const fiche = {
      id: randomUUID(),
      op_uuid: randomUUID(),
      version_enregistrement: 7,
      cree_le: '2026-01-02T03:04:05.678Z',
      modifie_le: '2026-02-03T04:05:06.789Z',
      est_exemple: false,
      est_formation: false,
      libelle_operation: 'Vente « table basse » — 45 000',
    };
    // Assez de fiches pour que le corps dépasse les 4 Mio de l'API du réseau local.
    const stock = Array.from({ length: 5000 }, (_, i) => ({ id: `s-${i}`, op_uuid: `op-${i}`, version_enregistrement: 1, designation: `Planche sapelli ${i}` }));
    const charge = {
      application: 'com.korvan.tavelor',
      exporte_le: new Date().toISOString(),
      structure: { nomOrganisme: 'Restaurée par node:crypto' },
      stock_bois_quincaillerie: stock,
      caisse_menuiserie: [fiche],
    };
    const texte = JSON.stringify(chiffrer(charge, PHRASE, 1000), null, 2);
    expect(Buffer.byteLength(JSON.stringify({ phrase: PHRASE, texte }))).toBeGreaterThan(4 * 1024 * 1024);
    const commandesAvant = await lireTable('commandes_menuiserie');

    // Phrase fausse : refus, rien de changé.
    const faux = await envoyerCommande(serveur, 'restaurer_sauvegarde', { phrase: 'Phrase d’atelier à Pointe-noire', texte });
    expect(faux).toEqual({ ok: false, erreur: 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.' });
    expect((await lireTable('caisse_menuiserie')).length).toBe(1);

    const r = await commandeReussie<{ tables: number; fiches: number; structure: Record<string, unknown>; message: string }>(
      serveur, 'restaurer_sauvegarde', { phrase: PHRASE, texte });
    expect(r.tables).toBe(2);
    expect(r.fiches).toBe(5001);
    expect(r.message).toBe('Sauvegarde restaurée : 2 module(s), 5001 fiche(s).');
    expect(r.structure.nomOrganisme).toBe('Restaurée par node:crypto');
    expect(r.structure.villeSignature).toBe('Brazzaville'); // fusionnée sur les valeurs par défaut
    expect(await lireTable('caisse_menuiserie')).toEqual([fiche]);
    expect((await lireTable('stock_bois_quincaillerie')).length).toBe(5000);
    expect(await lireTable('commandes_menuiserie')).toEqual(commandesAvant);
    expect(await commandeReussie(serveur, 'lire_structure')).toMatchObject({ nomOrganisme: 'Restaurée par node:crypto' });

    // Un fichier sans `iterations` se lit à 600 000.
    const sansIterations: Partial<FichierSauvegarde> = chiffrer({ caisse_menuiserie: [] }, PHRASE, 600_000);
    delete sansIterations.iterations;
    const vide = await commandeReussie<{ tables: number; fiches: number }>(serveur, 'restaurer_sauvegarde', {
      phrase: PHRASE,
      texte: JSON.stringify(sansIterations, null, 2),
    });
    expect([vide.tables, vide.fiches]).toEqual([1, 0]);
  });
});

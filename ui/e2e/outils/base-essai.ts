// Pose directe d'un compte collaborateur dans la base d'un dossier de données, programme
// arrêté : les parcours n'ont pas encore d'écran pour créer des collaborateurs. Même forme
// d'enregistrement et même empreinte (PBKDF2-HMAC-SHA-256, 600 000 itérations) que le cœur.
import { execFile } from 'node:child_process';
import { pbkdf2Sync, randomBytes } from 'node:crypto';
import path from 'node:path';
import { promisify } from 'node:util';

const executer = promisify(execFile);

export const FICHIER_BASE = 'korvan_com_korvan_tavelor.sqlite3';

export interface CompteAPoser {
  id: string;
  identifiant: string;
  nomComplet: string;
  role: 'gestionnaire' | 'operateur' | 'lecteur';
  pin: string;
}

export async function poserCompte(dossierDonnees: string, c: CompteAPoser): Promise<void> {
  const sel = randomBytes(16).toString('hex');
  const empreinte = pbkdf2Sync(c.pin, Buffer.from(sel, 'hex'), 600_000, 32, 'sha256').toString('hex');
  const fiche = {
    id: c.id,
    identifiant: c.identifiant,
    nom_affiche: c.identifiant,
    nom_complet: c.nomComplet,
    role: c.role,
    sel_hex: sel,
    pin_hash_hex: empreinte,
    mot_de_passe_hash_hex: empreinte,
    actif: true,
    premier_acces: false,
    telephone_whatsapp: '+242 ',
    cree_le: new Date().toISOString(),
  };
  // Littéraux SQL : les valeurs viennent de l'essai lui-même ; les apostrophes sont doublées.
  const litteral = (t: string) => `'${t.replaceAll("'", "''")}'`;
  const sql = `INSERT INTO comptes (id, donnees) VALUES (${litteral(c.id)}, ${litteral(JSON.stringify(fiche))});`;
  await executer('sqlite3', [path.join(dossierDonnees, FICHIER_BASE), sql]);
}

// File des changements non envoyés d'un appareil collaborateur, gardée dans les préférences
// locales (partagées par les onglets de la même adresse). Chaque opération relit la valeur
// stockée et la réécrit aussitôt : aucune copie en mémoire ne remplace jamais la file d'un
// autre onglet ou d'un enregistrement fait pendant un rejeu.
import type { Fiche } from '@/shared/donnees/fiche';
import type { Stockage } from '@/shared/stockage/stockage';
import { lireJson } from '@/shared/stockage/stockage';

export const CLE_FILE_HORS_LIGNE = 'korvan-wifi-offline-queue';

// Les cinq tables des modules reçues du poste, enrichies de la file.
export type TablesPartagees = Readonly<Record<string, readonly Fiche[]>>;

export interface MutationWifi {
  op_uuid: string;
  type: string; // « upsert » ou « delete » ; le poste refuse tout autre type
  table: string;
  record?: Fiche;
  id?: string;
  base_version?: number | null;
  cree_le: string;
  // Adresse (origine de la page) où le changement a été fait : sert à signaler un poste qui a
  // changé d'adresse. Jamais envoyé au poste.
  origine?: string;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

// Une entrée illisible (pas d'op_uuid ni de table) ne pourrait pas être envoyée : elle est ignorée.
function lireMutation(v: unknown): MutationWifi | null {
  if (!estObjet(v) || typeof v.op_uuid !== 'string' || v.op_uuid === '' || typeof v.table !== 'string' || typeof v.type !== 'string') {
    return null;
  }
  const m: MutationWifi = { op_uuid: v.op_uuid, type: v.type, table: v.table, cree_le: typeof v.cree_le === 'string' ? v.cree_le : '' };
  if (estObjet(v.record)) m.record = v.record;
  if (typeof v.id === 'string') m.id = v.id;
  if (typeof v.base_version === 'number' || v.base_version === null) m.base_version = v.base_version;
  if (typeof v.origine === 'string') m.origine = v.origine;
  return m;
}

/** Les changements lisibles d'un tableau JSON ; autre chose qu'un tableau : aucun. */
export function lireMutations(brut: unknown): MutationWifi[] {
  if (!Array.isArray(brut)) return [];
  const file: MutationWifi[] = [];
  for (const e of brut) {
    const m = lireMutation(e);
    if (m) file.push(m);
  }
  return file;
}

/** La file stockée ; absente, illisible ou autre chose qu'un tableau : vide. */
export function lireFile(stockage: Stockage): MutationWifi[] {
  return lireMutations(lireJson(stockage, CLE_FILE_HORS_LIGNE));
}

function ecrireFile(stockage: Stockage, file: readonly MutationWifi[]): void {
  stockage.ecrire(CLE_FILE_HORS_LIGNE, JSON.stringify(file));
}

/** Ajoute à la fin ; une entrée de même op_uuid est retirée d'abord. Rend la file stockée. */
export function ajouterALaFile(stockage: Stockage, m: MutationWifi): MutationWifi[] {
  const file = lireFile(stockage).filter((e) => e.op_uuid !== m.op_uuid);
  file.push(m);
  ecrireFile(stockage, file);
  return file;
}

/**
 * Retire les opérations réglées (par op_uuid) de la file telle qu'elle est stockée maintenant,
 * pas de celle lue au début du rejeu : ce qui a été ajouté entre-temps reste.
 */
export function retirerReglees(stockage: Stockage, reglees: ReadonlySet<string>): MutationWifi[] {
  const avant = lireFile(stockage);
  const file = avant.filter((e) => !reglees.has(e.op_uuid));
  if (file.length !== avant.length) ecrireFile(stockage, file);
  return file;
}

/** Identifiant de la fiche que vise un changement (celui du record, sinon `id`). */
export function idVise(m: Pick<MutationWifi, 'record' | 'id'>): string {
  if (m.record && typeof m.record.id === 'string') return m.record.id;
  return m.id ?? '';
}

/** Retire les changements en attente d'une fiche (conflit réglé). Rend la file stockée. */
export function retirerChangementsFiche(stockage: Stockage, table: string, id: string): MutationWifi[] {
  const avant = lireFile(stockage);
  const file = avant.filter((e) => !(e.table === table && idVise(e) === id));
  if (file.length !== avant.length) ecrireFile(stockage, file);
  return file;
}

/** La même entrée est-elle encore dans la file stockée ? (un autre onglet a pu la régler) */
export function estEnFile(stockage: Stockage, opUuid: string): boolean {
  return lireFile(stockage).some((e) => e.op_uuid === opUuid);
}

/** Un changement appliqué à une table : upsert remplace par id ou s'insère en tête ; delete retire. */
export function appliquerChangement(fiches: readonly Fiche[], m: MutationWifi): Fiche[] {
  if (m.type === 'upsert' && m.record) {
    const record = m.record;
    const i = fiches.findIndex((f) => f.id === record.id);
    if (i < 0) return [record, ...fiches];
    const suite = [...fiches];
    suite[i] = record;
    return suite;
  }
  if (m.type === 'delete' && m.id) return fiches.filter((f) => f.id !== m.id);
  return [...fiches];
}

/**
 * Tables partagées : pour chaque table des modules, une copie du tableau reçu (vide s'il manque),
 * puis la file appliquée dans l'ordre. Les changements en attente restent donc visibles.
 */
export function tablesAvecFile(recues: unknown, tablesModules: readonly string[], file: readonly MutationWifi[]): Record<string, Fiche[]> {
  const tables: Record<string, Fiche[]> = {};
  const source = estObjet(recues) ? recues : {};
  for (const t of tablesModules) {
    const brut = Object.hasOwn(source, t) ? source[t] : undefined;
    tables[t] = Array.isArray(brut) ? (brut.filter(estObjet) as Fiche[]) : [];
  }
  for (const m of file) {
    const fiches = tables[m.table];
    if (fiches) tables[m.table] = appliquerChangement(fiches, m);
  }
  return tables;
}

/** Corps envoyé au poste : la requête sans ce qui ne regarde que l'appareil, plus `force`. */
export function corpsEnvoye(m: MutationWifi, force: boolean): Record<string, unknown> {
  const { origine: _origine, ...reste } = m;
  return { ...reste, force };
}

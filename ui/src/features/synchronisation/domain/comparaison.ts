// Logique de la boîte des conflits : titre, nom du module, versions comparées et lignes de la
// table de comparaison. Rien ici ne lit le cœur.
import type { Fiche } from '@/shared/donnees/fiche';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { ConfigModule } from '@/shared/modules/types';

// Champs de gestion : ils diffèrent toujours d'un appareil à l'autre et n'aident pas à choisir.
export const MEMBRES_ECARTES: ReadonlySet<string> = new Set([
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
]);

export const VALEUR_ABSENTE = '—';

export const BADGES_SOURCE = {
  wifi: 'Conflit Wi-Fi (HTTP 409)',
  paquet: 'Conflit paquet local (.json)',
} as const;

export function titreConflits(restants: number): string {
  return `Conflit de synchronisation (${restants} restant${restants > 1 ? 's' : ''})`;
}

export function nomModuleDeTable(table: string, modules: readonly ConfigModule[]): string {
  return modules.find((m) => m.table === table)?.nom ?? table;
}

// "Module : <nom> · Fiche <12 premiers caractères de l'id> ·" (le badge suit).
export function ligneContexte(conflit: ConflitSync, modules: readonly ConfigModule[]): string {
  return `Module : ${nomModuleDeTable(conflit.table, modules)} · Fiche ${[...conflit.id].slice(0, 12).join('')} ·`;
}

// Version d'une fiche pour l'en-tête : 1 quand elle manque (ou n'est pas un nombre).
export function versionAffichee(fiche: Fiche): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

export function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return VALEUR_ABSENTE;
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean' || typeof v === 'bigint') return String(v);
  try {
    return JSON.stringify(v) ?? VALEUR_ABSENTE;
  } catch {
    return VALEUR_ABSENTE;
  }
}

export interface LigneComparaison {
  membre: string;
  champ: string;
  local: string;
  distant: string;
  differe: boolean;
}

// Une ligne par membre du local puis du distant (chacun une fois), champs de gestion exclus.
export function lignesComparaison(conflit: ConflitSync, modules: readonly ConfigModule[]): LigneComparaison[] {
  const module = modules.find((m) => m.table === conflit.table);
  const membres = new Set<string>();
  for (const cle of [...Object.keys(conflit.local), ...Object.keys(conflit.distant)]) {
    if (!MEMBRES_ECARTES.has(cle)) membres.add(cle);
  }
  return [...membres].map((membre) => {
    const local = texteValeur(Object.hasOwn(conflit.local, membre) ? conflit.local[membre] : undefined);
    const distant = texteValeur(Object.hasOwn(conflit.distant, membre) ? conflit.distant[membre] : undefined);
    const champ = module?.champs.find((c) => c.cle === membre)?.libelle ?? membre;
    return { membre, champ, local, distant, differe: local !== distant };
  });
}

// Conflits reçus ajoutés à la liste en attente comme le cœur les garde : celui d'une fiche déjà
// en attente (même table, même id) la remplace à sa place, les autres vont à la fin.
export function ajouterConflits(liste: readonly ConflitSync[], nouveaux: readonly ConflitSync[]): ConflitSync[] {
  const resultat = [...liste];
  for (const c of nouveaux) {
    const i = resultat.findIndex((e) => e.table === c.table && e.id === c.id);
    if (i >= 0) resultat[i] = c;
    else resultat.push(c);
  }
  return resultat;
}

// Logique de la boîte des conflits : titre, nom du module, versions comparées et lignes de la
// table de comparaison. Rien ici ne lit le cœur.
import type { Fiche } from '@/shared/donnees/fiche';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { ConfigModule } from '@/shared/modules/types';
import { DEVISE_PAR_DEFAUT, estColonneMontant, formaterMontant } from '@/shared/modules/montant';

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
  poste: 'Fiche modifiée pendant votre saisie',
  equipe: 'Modifiée aussi par un collaborateur',
} as const;

export function titreConflits(restants: number): string {
  return `Conflit de synchronisation (${restants} restant${restants > 1 ? 's' : ''})`;
}

export function nomModuleDeTable(table: string, modules: readonly ConfigModule[]): string {
  return modules.find((m) => m.table === table)?.nom ?? table;
}

const texteNonVide = (v: unknown): string => (typeof v === 'string' ? v.trim() : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');

/**
 * Nom d'une fiche pour l'utilisateur : son code (première colonne de la liste) et son libellé
 * principal (premier champ texte après le code), pris de la version distante puis de la
 * locale ; les 12 premiers caractères de l'`id` quand elle n'a ni l'un ni l'autre.
 */
export function nomFiche(conflit: ConflitSync, module: ConfigModule | undefined): string {
  const valeur = (cle: string | undefined) => (cle === undefined ? '' : texteNonVide(conflit.distant[cle]) || texteNonVide(conflit.local[cle]));
  const cleCode = (module?.colonnes ?? [])[0];
  const cleLibelle = (module?.champs ?? []).find((c) => c.type === 'texte' && c.cle !== cleCode)?.cle;
  const parties = [valeur(cleCode), valeur(cleLibelle)].filter((t) => t !== '');
  return parties.length > 0 ? parties.join(' — ') : [...conflit.id].slice(0, 12).join('');
}

// "Module : <nom> · Fiche <code — libellé> ·" (le badge suit).
export function ligneContexte(conflit: ConflitSync, modules: readonly ConfigModule[]): string {
  const module = modules.find((m) => m.table === conflit.table);
  return `Module : ${nomModuleDeTable(conflit.table, modules)} · Fiche ${nomFiche(conflit, module)} ·`;
}

// Version d'une fiche pour l'en-tête : 1 quand elle manque (ou n'est pas un nombre).
export function versionAffichee(fiche: Fiche): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

/**
 * Version de « Ma version locale » : celle de la fiche pour un paquet, et pour une saisie du
 * poste (le cœur y met la version lue à l'ouverture du formulaire) ; pour le Wi-Fi, la version
 * sur laquelle la modification a été faite (la fiche envoyée porte la suivante, que le poste
 * n'a jamais écrite : elle se lirait comme celle du poste).
 */
export function versionLocaleAffichee(conflit: ConflitSync): number {
  const v = versionAffichee(conflit.local);
  return conflit.source === 'wifi' ? Math.max(1, v - 1) : v;
}

/**
 * Version de « Version distante » : celle de la fiche, sauf pour un collaborateur tiré par le
 * poste, dont la fiche porte la version que le miroir lui a donnée (la suivante de celle sur
 * laquelle il a travaillé).
 */
export function versionDistanteAffichee(conflit: ConflitSync): number {
  const v = versionAffichee(conflit.distant);
  return conflit.source === 'equipe' ? Math.max(1, v - 1) : v;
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

// Une ligne par membre du local puis du distant (chacun une fois), champs de gestion exclus ;
// les montants au format monétaire (« 240 000 FCFA »), comme dans la liste.
export function lignesComparaison(conflit: ConflitSync, modules: readonly ConfigModule[], devise = DEVISE_PAR_DEFAUT): LigneComparaison[] {
  const module = modules.find((m) => m.table === conflit.table);
  const membres = new Set<string>();
  for (const cle of [...Object.keys(conflit.local), ...Object.keys(conflit.distant)]) {
    if (!MEMBRES_ECARTES.has(cle)) membres.add(cle);
  }
  return [...membres].map((membre) => {
    const definition = module?.champs.find((c) => c.cle === membre);
    const montant = estColonneMontant(definition);
    const texte = (fiche: Fiche) => {
      const v = Object.hasOwn(fiche, membre) ? fiche[membre] : undefined;
      return montant && v !== undefined && v !== null && v !== '' ? formaterMontant(v, devise) : texteValeur(v);
    };
    const local = texte(conflit.local);
    const distant = texte(conflit.distant);
    return { membre, champ: definition?.libelle ?? membre, local, distant, differe: local !== distant };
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

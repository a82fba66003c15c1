// Formes des réponses du cœur pour le paquet de synchronisation et les conflits en attente
// (l'export du paquet : `lireReponseFichierEcrit`). Chaque lecteur rend null sur une forme
// inattendue : la source en fait un échec.
import type { Fiche } from '@/shared/donnees/fiche';

// « poste » : un enregistrement du formulaire du poste sur une version périmée ; `local` est la
// saisie refusée, `distant` la fiche stockée. « equipe » : la modification d'un collaborateur
// faite sur une version que le poste avait déjà dépassée ; `local` est la fiche du poste,
// `distant` celle du collaborateur.
export type SourceConflit = 'paquet' | 'wifi' | 'poste' | 'equipe';

export interface ConflitSync {
  table: string;
  id: string;
  local: Fiche;
  distant: Fiche;
  source: SourceConflit;
}

export interface BilanImportSync {
  ajoutes: number;
  misAJour: number;
  supprimes: number;
  conflits: ConflitSync[];
  message: string;
}

export interface IssueResolutionSync {
  // Faux : la fiche avait bougé depuis le conflit, un conflit neuf attend à sa place.
  resolu: boolean;
  message: string;
  // La liste en attente après le choix, telle que le cœur la garde.
  conflits: ConflitSync[];
}

export type ChoixConflit = 'local' | 'distant';

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const estCompte = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0;

// Le cœur rend null le côté d'ici d'une fiche disparue depuis le conflit : il se lit alors
// comme une fiche vide (chaque valeur « — »).
export function lireConflit(v: unknown): ConflitSync | null {
  if (!estObjet(v)) return null;
  const { table, id, local, distant, source } = v;
  const cote = (f: unknown): Fiche | null => (estObjet(f) ? f : f === null ? {} : null);
  const l = cote(local);
  const d = cote(distant);
  if (typeof table !== 'string' || typeof id !== 'string' || l === null || d === null) return null;
  if (source !== 'paquet' && source !== 'wifi' && source !== 'poste' && source !== 'equipe') return null;
  return { table, id, local: l, distant: d, source };
}

export function lireConflits(v: unknown): ConflitSync[] | null {
  if (!Array.isArray(v)) return null;
  const lus: ConflitSync[] = [];
  for (const e of v) {
    const c = lireConflit(e);
    if (c === null) return null;
    lus.push(c);
  }
  return lus;
}

export function lireBilanImportSync(v: unknown): BilanImportSync | null {
  if (!estObjet(v) || !estCompte(v.ajoutes) || !estCompte(v.misAJour) || !estCompte(v.supprimes) || typeof v.message !== 'string')
    return null;
  const conflits = lireConflits(v.conflits);
  if (conflits === null) return null;
  return { ajoutes: v.ajoutes, misAJour: v.misAJour, supprimes: v.supprimes, conflits, message: v.message };
}

export function lireIssueResolutionSync(v: unknown): IssueResolutionSync | null {
  if (!estObjet(v) || typeof v.resolu !== 'boolean' || typeof v.message !== 'string') return null;
  const conflits = lireConflits(v.conflits);
  return conflits === null ? null : { resolu: v.resolu, message: v.message, conflits };
}

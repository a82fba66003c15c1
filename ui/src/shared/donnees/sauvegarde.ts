// Réponses du cœur aux commandes de sauvegarde chiffrée, vérifiées à l'arrivée. Le fichier est
// écrit par le cœur lui-même : seuls son chemin et le message reviennent, jamais le contenu clair
// (lus par `lireReponseFichierEcrit`).
export interface ResultatRestauration {
  tables: number;
  fiches: number;
  // Structure restaurée telle que le fichier la portait, null s'il n'en avait pas.
  structure: Record<string, unknown> | null;
  message: string;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const entierPositif = (n: unknown): n is number => typeof n === 'number' && Number.isInteger(n) && n >= 0;

export function lireResultatRestauration(v: unknown): ResultatRestauration | null {
  if (!estObjet(v) || !entierPositif(v.tables) || !entierPositif(v.fiches) || typeof v.message !== 'string') return null;
  if (v.structure !== null && v.structure !== undefined && !estObjet(v.structure)) return null;
  return { tables: v.tables, fiches: v.fiches, structure: estObjet(v.structure) ? v.structure : null, message: v.message };
}

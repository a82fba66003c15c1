// Réponse de l'hôte après l'écriture d'un fichier qu'il a produit (sauvegarde, paquet,
// document, titre) : `{ ok, chemin, message }`. `ok` faux : la production a réussi mais
// l'écriture a échoué, avec son propre message.
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { echoue, reussi } from '@/shared/resultat';

/** null sur une forme inattendue ; un chemin absent se lit vide. */
export function lireReponseFichierEcrit(v: unknown): ResultatEnregistrement | null {
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return null;
  const { ok, chemin, message } = v as Record<string, unknown>;
  if (typeof ok !== 'boolean' || typeof message !== 'string') return null;
  return ok ? reussi({ chemin: typeof chemin === 'string' ? chemin : '', message }) : echoue(message, 'ecriture');
}

// Commandes du cœur envoyées directement au point d'entrée du mode --serve, hors de la page :
// la forme de fil ({ ok, resultat } ou { ok: false, erreur }) est celle que les parcours vérifient.
import type { ServeurKorvan } from '@e2e/outils/serveur-korvan';

export interface ReponseFil<T = unknown> {
  ok: boolean;
  resultat?: T;
  erreur?: string;
}

/** Réponse HTTP brute ; `jeton` null pour n'envoyer aucun jeton. */
export function posterCommande(serveur: ServeurKorvan, nom: string, corps: unknown = {}, jeton: string | null = serveur.jeton): Promise<Response> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json' };
  if (jeton !== null) entetes['X-Korvan-Jeton'] = jeton;
  return fetch(`${serveur.origine}/__korvan/commande/${nom}`, { method: 'POST', headers: entetes, body: JSON.stringify(corps) });
}

/** Corps de la réponse, succès ou refus. */
export async function envoyerCommande<T = unknown>(serveur: ServeurKorvan, nom: string, args: Record<string, unknown> = {}): Promise<ReponseFil<T>> {
  return (await (await posterCommande(serveur, nom, args)).json()) as ReponseFil<T>;
}

/** Résultat de la commande ; un refus du cœur fait échouer le parcours avec son message. */
export async function commandeReussie<T = unknown>(serveur: ServeurKorvan, nom: string, args: Record<string, unknown> = {}): Promise<T> {
  const corps = await envoyerCommande<T>(serveur, nom, args);
  if (!corps.ok) throw new Error(`${nom} : ${corps.erreur}`);
  return corps.resultat as T;
}

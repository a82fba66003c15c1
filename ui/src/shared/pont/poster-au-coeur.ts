import { messageErreur } from '@/shared/message-erreur';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export interface ReponseCoeur {
  reponse: Response;
  // Corps JSON lu en objet, null s'il est absent ou illisible : l'appelant juge le statut.
  enveloppe: Record<string, unknown> | null;
}

// Un POST au serveur de l'interface (mode --serve), jeton en en-tête, jamais mis en cache.
export async function posterAuCoeur(
  fetchFn: typeof fetch,
  chemin: string,
  jeton: string,
  corps?: unknown,
): Promise<Resultat<ReponseCoeur>> {
  let reponse: Response;
  try {
    reponse = await fetchFn(chemin, {
      method: 'POST',
      headers:
        corps === undefined ? { 'X-Korvan-Jeton': jeton } : { 'Content-Type': 'application/json', 'X-Korvan-Jeton': jeton },
      ...(corps === undefined ? {} : { body: JSON.stringify(corps) }),
      cache: 'no-store',
      credentials: 'same-origin',
    });
  } catch (erreur) {
    return echoue("Cœur de l'application injoignable : " + messageErreur(erreur));
  }
  let lu: unknown;
  try {
    lu = await reponse.json();
  } catch {
    lu = undefined;
  }
  return reussi({ reponse, enveloppe: lu && typeof lu === 'object' ? (lu as Record<string, unknown>) : null });
}

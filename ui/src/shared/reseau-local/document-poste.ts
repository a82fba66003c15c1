// Un document PDF rendu par le poste pour la session en cours de l'appareil (documents des
// modules, titres de la formation) : sans session, refus sans requête ; un 401 finit la session,
// d'où que vienne la demande.
import type { ClientWifi } from '@/shared/reseau-local/client-wifi';
import { echoue, type Resultat } from '@/shared/resultat';

export const MESSAGE_SANS_JETON = 'Jeton de session manquant.';

export interface SessionPoste {
  // Jeton de la session ouverte ('' : aucune).
  jeton(): string;
  // Fin de la session `jeton` (sans effet si une autre a été ouverte depuis).
  finir(message: string, jeton: string): void;
}

export type DocumentPoste = (demande: unknown) => Promise<Resultat<Uint8Array>>;

export function creerDocumentPoste(client: Pick<ClientWifi, 'document'>, session: SessionPoste): DocumentPoste {
  return async (demande) => {
    const jeton = session.jeton();
    if (!jeton) return echoue(MESSAGE_SANS_JETON);
    const r = await client.document(jeton, demande);
    if (!r.ok && r.cause === 'revoque') session.finir(r.message, jeton);
    return r;
  };
}

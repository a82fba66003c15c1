// Relances des clients depuis l'appareil d'un collaborateur : journalisées par le poste au nom de
// la session en cours (routes « /api/wifi/relance » et « /api/wifi/relances »). Sans session,
// refus sans requête ; un 401 finit la session, comme pour les documents.
import type { ClientWifi } from '@/shared/reseau-local/client-wifi';
import { MESSAGE_SANS_JETON, type SessionPoste } from '@/shared/reseau-local/document-poste';
import { echoue, type Resultat } from '@/shared/resultat';

export interface RelancesPoste {
  journaliser(idCommande: string): Promise<Resultat<string>>;
  dernieres(): Promise<Resultat<Record<string, string>>>;
}

export function creerRelancesPoste(client: Pick<ClientWifi, 'relance' | 'relances'>, session: SessionPoste): RelancesPoste {
  async function avecSession<T>(appel: (jeton: string) => Promise<Resultat<T>>): Promise<Resultat<T>> {
    const jeton = session.jeton();
    if (!jeton) return echoue(MESSAGE_SANS_JETON);
    const r = await appel(jeton);
    if (!r.ok && r.cause === 'revoque') session.finir(r.message, jeton);
    return r;
  }
  return {
    journaliser: (id) => avecSession((jeton) => client.relance(jeton, id)),
    dernieres: () => avecSession((jeton) => client.relances(jeton)),
  };
}

import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { posterAuCoeur } from './poster-au-coeur';

// Jeton du mode --serve : l'exécutable l'ajoute au fragment de l'adresse (#jeton=…) au premier
// chargement. On l'efface aussitôt de l'adresse visible (historique, signets, captures d'écran) ;
// la page l'échange ensuite contre le jeton de session (echangerJetonServe), qui seul va dans le
// stockage de session de l'onglet, si bien qu'un rechargement marche encore. Dans la fenêtre de
// l'application, le jeton de l'adresse ne sert qu'une fois : l'historique n'en garde qu'un usé.
export const CLE_JETON_SERVE = 'korvan-jeton-serve';
// « 1 » quand le cœur attend la présence de la page (fenêtre de l'application).
export const CLE_PRESENCE_SERVE = 'korvan-presence-serve';

export interface JetonLu {
  jeton: string;
  // « adresse » : lu du fragment, à échanger ; « session » : déjà échangé (rechargement).
  source: 'adresse' | 'session';
}

export interface StockageSession {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

export interface EnvironnementJeton {
  location: { hash: string; pathname: string; search: string };
  history: { state: unknown; replaceState(etat: unknown, titre: string, url: string): void };
  sessionStorage: StockageSession | null;
}

// Lit le jeton du fragment s'il y est (et l'ôte de l'adresse), sinon celui du stockage de
// session. Renvoie le jeton connu et sa source, ou null. Les erreurs de stockage sont ignorées.
export function recupererJetonServe(env: EnvironnementJeton): JetonLu | null {
  const morceaux = env.location.hash.replace(/^#/, '').split('&').filter((m) => m !== '');
  const indice = morceaux.findIndex((m) => m.startsWith('jeton='));

  if (indice >= 0) {
    // decodeURIComponent et non URLSearchParams : un « + » du jeton doit rester un « + ».
    const brut = morceaux[indice]!.slice('jeton='.length);
    let duFragment: string;
    try {
      duFragment = decodeURIComponent(brut);
    } catch {
      duFragment = brut;
    }
    morceaux.splice(indice, 1);
    const reste = morceaux.join('&');
    try {
      env.history.replaceState(
        env.history.state,
        '',
        `${env.location.pathname}${env.location.search}${reste ? `#${reste}` : ''}`,
      );
    } catch {
      // L'adresse garde son fragment : sans conséquence sur le fonctionnement.
    }
    if (duFragment !== '') return { jeton: duFragment, source: 'adresse' };
  }

  try {
    const stocke = env.sessionStorage?.getItem(CLE_JETON_SERVE) ?? null;
    return stocke === null || stocke === '' ? null : { jeton: stocke, source: 'session' };
  } catch {
    return null;
  }
}

export interface SessionServe {
  jeton: string;
  presence: boolean;
}

function ranger(stockage: StockageSession | null, cle: string, valeur: string): void {
  try {
    stockage?.setItem(cle, valeur);
  } catch {
    // Stockage refusé : le jeton ne vaut que pour cette page.
  }
}

function lireStocke(stockage: StockageSession | null, cle: string): string | null {
  try {
    return stockage?.getItem(cle) ?? null;
  } catch {
    return null;
  }
}

export const MESSAGE_ADRESSE_USEE = 'Cette adresse a déjà servi ou a expiré : rouvrez KORVAN Tavelor depuis son icône.';

// Jeton de session de la page : celui du stockage après un rechargement, sinon l'échange du
// jeton de l'adresse (POST /__korvan/jeton), rangé pour les rechargements suivants.
export async function echangerJetonServe(
  lu: JetonLu,
  fetchFn: typeof fetch,
  stockage: StockageSession | null,
): Promise<Resultat<SessionServe>> {
  if (lu.source === 'session') return reussi({ jeton: lu.jeton, presence: lireStocke(stockage, CLE_PRESENCE_SERVE) === '1' });
  const poste = await posterAuCoeur(fetchFn, '/__korvan/jeton', lu.jeton);
  if (!poste.ok) return poste;
  const { reponse, enveloppe } = poste.valeur;
  const resultat = enveloppe?.resultat && typeof enveloppe.resultat === 'object' ? (enveloppe.resultat as Record<string, unknown>) : null;
  if (reponse.ok && enveloppe?.ok === true && typeof resultat?.jeton === 'string' && resultat.jeton !== '') {
    const session = { jeton: resultat.jeton, presence: resultat.presence === true };
    ranger(stockage, CLE_JETON_SERVE, session.jeton);
    ranger(stockage, CLE_PRESENCE_SERVE, session.presence ? '1' : '0');
    return reussi(session);
  }
  // Adresse rouverte depuis l'historique : l'onglet a peut-être déjà sa session.
  const stocke = lireStocke(stockage, CLE_JETON_SERVE);
  if (stocke) return reussi({ jeton: stocke, presence: lireStocke(stockage, CLE_PRESENCE_SERVE) === '1' });
  return echoue(typeof enveloppe?.erreur === 'string' ? enveloppe.erreur : MESSAGE_ADRESSE_USEE);
}

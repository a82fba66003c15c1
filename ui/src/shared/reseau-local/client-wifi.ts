// Le seul client de l'API du réseau local, côté appareil collaborateur : adresses relatives
// (l'origine de la page), corps JSON, jeton « Bearer ». Les réponses du poste sont ramenées aux
// formes que le reste de l'appareil attend ; une panne de réseau n'est jamais une exception.
import { messageErreur } from '@/shared/message-erreur';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import type { Stockage } from '@/shared/stockage/stockage';

// Jeton de la session du collaborateur, dans le stockage de session de l'onglet.
export const CLE_JETON_SECONDAIRE = 'korvan-wifi-secondary-token';

export const MESSAGES_CLIENT = {
  snapshotRevoque: 'Session expirée ou révoquée par le Propriétaire.',
  reseauSnapshot: 'Réseau Wi-Fi temporairement inaccessible.',
  changementRevoque: 'Session révoquée ou expirée.',
  changementRole: 'Action refusée pour votre rôle.',
  changementConflit: 'Conflit de version.',
  changementHorsLigne: 'Hors ligne : opération mise en attente de synchronisation.',
} as const;

export type Corps = Record<string, unknown>;

// Réponse brute d'un appel sans jeton : le corps tel qu'il est, ou la panne du réseau.
export type ReponseBrute = { reseau: true; corps: Corps } | { reseau: false };

export interface ReponseSnapshot extends Corps {
  ok?: unknown;
  revoque?: boolean;
  erreur?: unknown;
}

export interface ReponseChangement extends Corps {
  ok?: unknown;
  revoque?: boolean;
  conflit?: boolean;
  horsLigne?: boolean;
  erreur?: unknown;
  current?: unknown;
  record?: unknown;
}

export interface MembresLogin {
  identifiant: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex: string;
  code_invite: string;
  nouveau_sel_hex: string;
  nouveau_pin_hash_hex: string;
  nouveau_mdp_hash_hex: string;
  device_label: string;
}

export interface ClientWifi {
  rejoindre(code: string, libelleAppareil: string): Promise<ReponseBrute>;
  sel(identifiant: string): Promise<ReponseBrute>;
  login(membres: MembresLogin): Promise<ReponseBrute>;
  // `depuis` : la révision tenue ; le poste répond « rien de changé », les seules fiches
  // changées, ou l'instantané entier quand il ne peut pas répondre depuis cette révision.
  snapshot(jeton: string, depuis?: number): Promise<ReponseSnapshot>;
  // `corps` : la demande de changement telle qu'elle part (avec `force`).
  changer(jeton: string, corps: Readonly<Record<string, unknown>>): Promise<ReponseChangement>;
  deconnecter(jeton: string): Promise<void>;
  // PDF rendu par le poste (octets). Échec « revoque » pour un 401, « horsLigne » pour une panne
  // de réseau ; sinon le message du poste.
  document(jeton: string, demande: unknown): Promise<Resultat<Uint8Array>>;
  // Relance d'un client journalisée par le poste au nom de la session : l'horodatage de
  // l'entrée ; les dernières relances, par id de commande. Mêmes causes d'échec que document.
  relance(jeton: string, idCommande: string): Promise<Resultat<string>>;
  relances(jeton: string): Promise<Resultat<Record<string, string>>>;
}

export interface DependancesClient {
  fetch: typeof fetch;
  session: Stockage;
  // Au-delà, une requête pendue compte comme une panne de réseau.
  delaiMs?: number;
}

const estObjet = (v: unknown): v is Corps => typeof v === 'object' && v !== null && !Array.isArray(v);

function texte(v: unknown): string | null {
  return typeof v === 'string' && v !== '' ? v : null;
}

export function creerClientWifi(d: DependancesClient): ClientWifi {
  const delaiMs = d.delaiMs ?? 20_000;

  // La réponse, ou la panne du réseau (requête pendue au-delà du délai comprise).
  async function envoyer(chemin: string, init: RequestInit): Promise<Response | { panne: string }> {
    const controle = new AbortController();
    const minuterie = setTimeout(() => controle.abort(), delaiMs);
    try {
      return await d.fetch(chemin, { ...init, signal: controle.signal });
    } catch (e) {
      return { panne: messageErreur(e) };
    } finally {
      clearTimeout(minuterie);
    }
  }

  async function requete(chemin: string, init: RequestInit): Promise<Response | null> {
    const r = await envoyer(chemin, init);
    return 'panne' in r ? null : r;
  }

  // Corps JSON objet, sinon null (pas du JSON, ou autre chose qu'un objet).
  async function corpsJson(r: Response): Promise<Corps | null> {
    try {
      const v: unknown = await r.json();
      return estObjet(v) ? v : null;
    } catch {
      return null;
    }
  }

  const entetesJson = (jeton?: string): Record<string, string> => {
    const h: Record<string, string> = { 'Content-Type': 'application/json' };
    if (jeton !== undefined) h.Authorization = `Bearer ${jeton}`;
    return h;
  };

  async function brute(chemin: string, init: RequestInit): Promise<ReponseBrute> {
    const r = await requete(chemin, init);
    if (!r) return { reseau: false };
    return { reseau: true, corps: (await corpsJson(r)) ?? {} };
  }

  return {
    rejoindre: (code, libelleAppareil) =>
      brute('/api/wifi/rejoindre', {
        method: 'POST',
        headers: entetesJson(),
        body: JSON.stringify({ code: code.trim(), device_label: libelleAppareil }),
      }),

    sel: (identifiant) =>
      brute(`/api/wifi/salt?identifiant=${encodeURIComponent(identifiant.trim().toLowerCase())}`, { method: 'GET', cache: 'no-store' }),

    async login(membres) {
      const r = await brute('/api/wifi/login', { method: 'POST', headers: entetesJson(), body: JSON.stringify(membres) });
      if (r.reseau && r.corps.ok === true && typeof r.corps.token === 'string' && r.corps.token !== '') {
        d.session.ecrire(CLE_JETON_SECONDAIRE, r.corps.token);
      }
      return r;
    },

    async snapshot(jeton, depuis) {
      const chemin = depuis === undefined ? '/api/wifi/snapshot' : `/api/wifi/snapshot?depuis=${depuis}`;
      const r = await requete(chemin, { method: 'GET', headers: { Authorization: `Bearer ${jeton}` }, cache: 'no-store' });
      if (!r) return { ok: false, erreur: MESSAGES_CLIENT.reseauSnapshot };
      const corps = await corpsJson(r);
      if (r.status === 401 || r.status === 403) {
        return { ok: false, revoque: true, erreur: texte(corps?.erreur) ?? MESSAGES_CLIENT.snapshotRevoque };
      }
      return corps ?? { ok: false, erreur: MESSAGES_CLIENT.reseauSnapshot };
    },

    async changer(jeton, corps) {
      const r = await requete('/api/wifi/mutate', {
        method: 'POST',
        headers: entetesJson(jeton),
        body: JSON.stringify(corps),
      });
      const horsLigne = { ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.changementHorsLigne };
      if (!r) return horsLigne;
      const recu = await corpsJson(r);
      switch (r.status) {
        case 401:
          return { ok: false, revoque: true, erreur: texte(recu?.erreur) ?? MESSAGES_CLIENT.changementRevoque };
        case 403:
          return { ok: false, erreur: texte(recu?.erreur) ?? MESSAGES_CLIENT.changementRole };
        case 409:
          return {
            ok: false,
            conflit: true,
            current: recu?.current,
            revision: recu?.revision,
            erreur: texte(recu?.erreur) ?? MESSAGES_CLIENT.changementConflit,
          };
        default:
          return recu ?? horsLigne;
      }
    },

    async deconnecter(jeton) {
      d.session.retirer(CLE_JETON_SECONDAIRE);
      await requete('/api/wifi/logout', { method: 'POST', headers: entetesJson(jeton), body: '{}' });
    },

    async document(jeton, demande) {
      const r = await envoyer('/api/wifi/document', { method: 'POST', headers: entetesJson(jeton), body: JSON.stringify(demande), cache: 'no-store' });
      if ('panne' in r) return echoue(`Poste injoignable : ${r.panne}`, 'horsLigne');
      if (r.ok && (r.headers.get('content-type') ?? '').includes('application/pdf')) return reussi(new Uint8Array(await r.arrayBuffer()));
      const erreur = texte((await corpsJson(r))?.erreur);
      if (r.status === 401) return echoue(erreur ?? MESSAGES_CLIENT.changementRevoque, 'revoque');
      return echoue(erreur ?? `Erreur HTTP ${r.status}`);
    },

    async relance(jeton, idCommande) {
      const r = await reponseRelances('/api/wifi/relance', { method: 'POST', headers: entetesJson(jeton), body: JSON.stringify({ id: idCommande }) });
      if (!r.ok) return r;
      return typeof r.valeur.horodatage === 'string' ? reussi(r.valeur.horodatage) : echoue(MESSAGE_REPONSE_RELANCE);
    },

    async relances(jeton) {
      const r = await reponseRelances('/api/wifi/relances', { method: 'GET', headers: { Authorization: `Bearer ${jeton}` }, cache: 'no-store' });
      if (!r.ok) return r;
      const lues = r.valeur.relances;
      if (!estObjet(lues) || Object.values(lues).some((h) => typeof h !== 'string')) return echoue(MESSAGE_REPONSE_RELANCE);
      return reussi(lues as Record<string, string>);
    },
  };

  // Corps {ok: true, …} d'une route des relances, ou l'échec : panne (horsLigne), 401 (revoque),
  // sinon le message du poste.
  async function reponseRelances(chemin: string, init: RequestInit): Promise<Resultat<Corps>> {
    const r = await envoyer(chemin, init);
    if ('panne' in r) return echoue(MESSAGE_RELANCE_HORS_LIGNE, 'horsLigne');
    const corps = await corpsJson(r);
    const erreur = texte(corps?.erreur);
    if (r.status === 401) return echoue(erreur ?? MESSAGES_CLIENT.changementRevoque, 'revoque');
    if (!r.ok || corps?.ok !== true) return echoue(erreur ?? `Erreur HTTP ${r.status}`);
    return reussi(corps);
  }
}

export const MESSAGE_RELANCE_HORS_LIGNE = 'Poste injoignable : la relance ne peut pas être notée, réessayez une fois le Wi-Fi revenu.';
export const MESSAGE_REPONSE_RELANCE = 'Réponse inattendue du poste pour les relances.';

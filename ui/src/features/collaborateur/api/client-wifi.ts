// Client de l'API du réseau local, côté appareil collaborateur : adresses relatives (l'origine
// de la page), corps JSON, jeton « Bearer ». Les réponses du poste sont ramenées aux formes que
// le reste du client attend ; une panne de réseau n'est jamais une exception.
import type { Stockage } from '@/shared/stockage/stockage';
import { corpsEnvoye, type MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';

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
  snapshot(jeton: string): Promise<ReponseSnapshot>;
  changer(jeton: string, m: MutationWifi, force: boolean): Promise<ReponseChangement>;
  deconnecter(jeton: string): Promise<void>;
  // PDF rendu par le poste (octets) ; `revoque` pour un 401.
  document(jeton: string, demande: unknown): Promise<{ ok: true; octets: Uint8Array } | { ok: false; revoque: boolean; erreur: string }>;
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

  async function requete(chemin: string, init: RequestInit): Promise<Response | null> {
    const controle = new AbortController();
    const minuterie = setTimeout(() => controle.abort(), delaiMs);
    try {
      return await d.fetch(chemin, { ...init, signal: controle.signal });
    } catch {
      return null;
    } finally {
      clearTimeout(minuterie);
    }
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

    async snapshot(jeton) {
      const r = await requete('/api/wifi/snapshot', { method: 'GET', headers: { Authorization: `Bearer ${jeton}` }, cache: 'no-store' });
      if (!r) return { ok: false, erreur: MESSAGES_CLIENT.reseauSnapshot };
      const corps = await corpsJson(r);
      if (r.status === 401 || r.status === 403) {
        return { ok: false, revoque: true, erreur: texte(corps?.erreur) ?? MESSAGES_CLIENT.snapshotRevoque };
      }
      return corps ?? { ok: false, erreur: MESSAGES_CLIENT.reseauSnapshot };
    },

    async changer(jeton, m, force) {
      const r = await requete('/api/wifi/mutate', {
        method: 'POST',
        headers: entetesJson(jeton),
        body: JSON.stringify(corpsEnvoye(m, force)),
      });
      const horsLigne = { ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.changementHorsLigne };
      if (!r) return horsLigne;
      const corps = await corpsJson(r);
      switch (r.status) {
        case 401:
          return { ok: false, revoque: true, erreur: texte(corps?.erreur) ?? MESSAGES_CLIENT.changementRevoque };
        case 403:
          return { ok: false, erreur: texte(corps?.erreur) ?? MESSAGES_CLIENT.changementRole };
        case 409:
          return {
            ok: false,
            conflit: true,
            current: corps?.current,
            revision: corps?.revision,
            erreur: texte(corps?.erreur) ?? MESSAGES_CLIENT.changementConflit,
          };
        default:
          return corps ?? horsLigne;
      }
    },

    async deconnecter(jeton) {
      d.session.retirer(CLE_JETON_SECONDAIRE);
      await requete('/api/wifi/logout', { method: 'POST', headers: entetesJson(jeton), body: '{}' });
    },

    async document(jeton, demande) {
      const r = await requete('/api/wifi/document', { method: 'POST', headers: entetesJson(jeton), body: JSON.stringify(demande) });
      if (!r) return { ok: false, revoque: false, erreur: MESSAGES_CLIENT.reseauSnapshot };
      if (r.ok && (r.headers.get('content-type') ?? '').includes('application/pdf')) {
        return { ok: true, octets: new Uint8Array(await r.arrayBuffer()) };
      }
      const corps = await corpsJson(r);
      return {
        ok: false,
        revoque: r.status === 401,
        erreur: texte(corps?.erreur) ?? (r.status === 401 ? MESSAGES_CLIENT.changementRevoque : MESSAGES_CLIENT.reseauSnapshot),
      };
    },
  };
}

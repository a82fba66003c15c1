import { describe, expect, it, vi } from 'vitest';
import {
  CLE_JETON_SERVE,
  CLE_PRESENCE_SERVE,
  echangerJetonServe,
  MESSAGE_ADRESSE_USEE,
  recupererJetonServe,
  type StockageSession,
} from '@/shared/pont/jeton-serve';

function stockageMemoire(initial: Record<string, string> = {}): StockageSession & { valeurs: Map<string, string> } {
  const valeurs = new Map(Object.entries(initial));
  return {
    valeurs,
    getItem: (cle) => valeurs.get(cle) ?? null,
    setItem: (cle, valeur) => void valeurs.set(cle, valeur),
  };
}

const stockageEnPanne: StockageSession = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
};

function environnement(hash: string, stockage: StockageSession | null) {
  const remplacements: string[] = [];
  return {
    remplacements,
    env: {
      location: { hash, pathname: '/', search: '?a=1' },
      history: { state: { s: 1 }, replaceState: (_e: unknown, _t: string, url: string) => void remplacements.push(url) },
      sessionStorage: stockage,
    },
  };
}

describe('recupererJetonServe', () => {
  it.each([
    // fragment, stockage initial, jeton attendu et sa source, adresse réécrite (ou null si inchangée)
    ['#jeton=abc123', {}, { jeton: 'abc123', source: 'adresse' }, '/?a=1'],
    ['#jeton=abc123&vue=2', {}, { jeton: 'abc123', source: 'adresse' }, '/?a=1#vue=2'],
    ['#vue=2&jeton=abc123', {}, { jeton: 'abc123', source: 'adresse' }, '/?a=1#vue=2'],
    ['#jeton=a+b%2Fc', {}, { jeton: 'a+b/c', source: 'adresse' }, '/?a=1'],
    ['#jeton=nouveau', { [CLE_JETON_SERVE]: 'ancien' }, { jeton: 'nouveau', source: 'adresse' }, '/?a=1'],
    ['', { [CLE_JETON_SERVE]: 'garde' }, { jeton: 'garde', source: 'session' }, null],
    ['#vue=2', { [CLE_JETON_SERVE]: 'garde' }, { jeton: 'garde', source: 'session' }, null],
    ['#jeton=', { [CLE_JETON_SERVE]: 'garde' }, { jeton: 'garde', source: 'session' }, '/?a=1'],
    ['', {}, null, null],
    ['#jeton=', {}, null, '/?a=1'],
  ] as const)('fragment %j, stockage %j → %j', (hash, initial, attendu, adresse) => {
    const stockage = stockageMemoire({ ...initial });
    const { env, remplacements } = environnement(hash, stockage);
    expect(recupererJetonServe(env)).toEqual(attendu);
    expect(remplacements).toEqual(adresse === null ? [] : [adresse]);
    // Le jeton de l'adresse n'est jamais rangé : seul celui de la session l'est, après l'échange.
    expect(stockage.valeurs.get(CLE_JETON_SERVE)).toBe((initial as Record<string, string>)[CLE_JETON_SERVE]);
  });

  it("survit à un rechargement : l'échange range la session, le second chargement la retrouve sans fragment", async () => {
    const stockage = stockageMemoire();
    const lu = recupererJetonServe(environnement('#jeton=adresse-unique', stockage).env)!;
    const fetchFactice = vi.fn(async () => reponseJson(200, { ok: true, resultat: { jeton: 'session', presence: true } }));
    await expect(echangerJetonServe(lu, fetchFactice as unknown as typeof fetch, stockage)).resolves.toEqual({
      ok: true,
      valeur: { jeton: 'session', presence: true },
    });
    const relu = recupererJetonServe(environnement('', stockage).env)!;
    expect(relu).toEqual({ jeton: 'session', source: 'session' });
    await expect(echangerJetonServe(relu, fetchFactice as unknown as typeof fetch, stockage)).resolves.toEqual({
      ok: true,
      valeur: { jeton: 'session', presence: true },
    });
    expect(fetchFactice).toHaveBeenCalledTimes(1);  // le rechargement n'échange rien
  });

  it('garde le jeton du fragment en mémoire quand le stockage est refusé ou absent', () => {
    expect(recupererJetonServe(environnement('#jeton=xyz', stockageEnPanne).env)).toEqual({ jeton: 'xyz', source: 'adresse' });
    expect(recupererJetonServe(environnement('#jeton=xyz', null).env)).toEqual({ jeton: 'xyz', source: 'adresse' });
    expect(recupererJetonServe(environnement('', stockageEnPanne).env)).toBeNull();
  });

  it("ignore l'échec de réécriture de l'adresse", () => {
    const { env } = environnement('#jeton=xyz', stockageMemoire());
    env.history.replaceState = () => {
      throw new Error('SecurityError');
    };
    expect(recupererJetonServe(env)).toEqual({ jeton: 'xyz', source: 'adresse' });
  });
});

function reponseJson(statut: number, corps: unknown): Response {
  return new Response(JSON.stringify(corps), { status: statut, headers: { 'Content-Type': 'application/json' } });
}

describe('echangerJetonServe', () => {
  it("envoie le jeton de l'adresse et range la session et la présence", async () => {
    const stockage = stockageMemoire();
    const fetchFactice = vi.fn(async (_url: string, _init: RequestInit) =>
      reponseJson(200, { ok: true, resultat: { jeton: 'session', presence: false } }),
    );
    const r = await echangerJetonServe({ jeton: 'adr', source: 'adresse' }, fetchFactice as unknown as typeof fetch, stockage);
    expect(r).toEqual({ ok: true, valeur: { jeton: 'session', presence: false } });
    const [url, init] = fetchFactice.mock.calls[0]!;
    expect(url).toBe('/__korvan/jeton');
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>)['X-Korvan-Jeton']).toBe('adr');
    expect(stockage.valeurs.get(CLE_JETON_SERVE)).toBe('session');
    expect(stockage.valeurs.get(CLE_PRESENCE_SERVE)).toBe('0');
  });

  it.each([
    ['adresse déjà usée (message du cœur)', async () => reponseJson(403, { ok: false, erreur: 'Cette adresse a déjà servi' }), 'Cette adresse a déjà servi'],
    ['réponse illisible', async () => new Response('<html>', { status: 500 }), MESSAGE_ADRESSE_USEE],
    ['jeton vide', async () => reponseJson(200, { ok: true, resultat: { jeton: '' } }), MESSAGE_ADRESSE_USEE],
    ['cœur injoignable', async () => Promise.reject(new TypeError('Failed to fetch')), "Cœur de l'application injoignable : Failed to fetch"],
  ])('échec : %s', async (_cas, repondre, message) => {
    const stockage = stockageMemoire();
    const r = await echangerJetonServe({ jeton: 'adr', source: 'adresse' }, vi.fn(repondre) as unknown as typeof fetch, stockage);
    expect(r).toEqual({ ok: false, message });
    expect(stockage.valeurs.has(CLE_JETON_SERVE)).toBe(false);
  });

  it("adresse rouverte depuis l'historique : l'onglet garde la session qu'il avait", async () => {
    const stockage = stockageMemoire({ [CLE_JETON_SERVE]: 'session', [CLE_PRESENCE_SERVE]: '1' });
    const r = await echangerJetonServe(
      { jeton: 'usee', source: 'adresse' },
      vi.fn(async () => reponseJson(403, { ok: false, erreur: 'usée' })) as unknown as typeof fetch,
      stockage,
    );
    expect(r).toEqual({ ok: true, valeur: { jeton: 'session', presence: true } });
  });
});

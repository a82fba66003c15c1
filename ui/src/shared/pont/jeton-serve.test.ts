import { describe, expect, it } from 'vitest';
import { CLE_JETON_SERVE, recupererJetonServe, type StockageSession } from '@/shared/pont/jeton-serve';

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
    // fragment, stockage initial, jeton attendu, adresse réécrite (ou null si inchangée)
    ['#jeton=abc123', {}, 'abc123', '/?a=1'],
    ['#jeton=abc123&vue=2', {}, 'abc123', '/?a=1#vue=2'],
    ['#vue=2&jeton=abc123', {}, 'abc123', '/?a=1#vue=2'],
    ['#jeton=a+b%2Fc', {}, 'a+b/c', '/?a=1'],
    ['#jeton=nouveau', { [CLE_JETON_SERVE]: 'ancien' }, 'nouveau', '/?a=1'],
    ['', { [CLE_JETON_SERVE]: 'garde' }, 'garde', null],
    ['#vue=2', { [CLE_JETON_SERVE]: 'garde' }, 'garde', null],
    ['#jeton=', { [CLE_JETON_SERVE]: 'garde' }, 'garde', '/?a=1'],
    ['', {}, null, null],
    ['#jeton=', {}, null, '/?a=1'],
  ] as const)('fragment %j, stockage %j → %j', (hash, initial, attendu, adresse) => {
    const stockage = stockageMemoire({ ...initial });
    const { env, remplacements } = environnement(hash, stockage);
    expect(recupererJetonServe(env)).toBe(attendu);
    expect(remplacements).toEqual(adresse === null ? [] : [adresse]);
    if (attendu !== null) expect(stockage.valeurs.get(CLE_JETON_SERVE)).toBe(attendu);
  });

  it('survit à un rechargement : le second chargement retrouve le jeton sans fragment', () => {
    const stockage = stockageMemoire();
    expect(recupererJetonServe(environnement('#jeton=xyz', stockage).env)).toBe('xyz');
    expect(recupererJetonServe(environnement('', stockage).env)).toBe('xyz');
  });

  it('garde le jeton du fragment en mémoire quand le stockage est refusé ou absent', () => {
    expect(recupererJetonServe(environnement('#jeton=xyz', stockageEnPanne).env)).toBe('xyz');
    expect(recupererJetonServe(environnement('#jeton=xyz', null).env)).toBe('xyz');
    expect(recupererJetonServe(environnement('', stockageEnPanne).env)).toBeNull();
  });

  it("ignore l'échec de réécriture de l'adresse", () => {
    const { env } = environnement('#jeton=xyz', stockageMemoire());
    env.history.replaceState = () => {
      throw new Error('SecurityError');
    };
    expect(recupererJetonServe(env)).toBe('xyz');
  });
});

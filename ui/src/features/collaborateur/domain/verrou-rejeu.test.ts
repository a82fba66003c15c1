import { describe, expect, it } from 'vitest';
import { CLE_BAIL_REJEU, DUREE_BAIL_MS, verrouParBail, verrouWebLocks } from '@/features/collaborateur/domain/verrou-rejeu';
import { stockageMemoire } from '@/shared/stockage/stockage';

function deuxOnglets() {
  const stockage = stockageMemoire();
  let t = 1_000;
  const attentes: Array<() => void> = [];
  const attendre = () => new Promise<void>((r) => attentes.push(r));
  const liberer = async () => {
    while (attentes.length) attentes.shift()!();
    await Promise.resolve();
  };
  const commun = { stockage, maintenant: () => t, attendre };
  return {
    stockage,
    avancer: (ms: number) => (t += ms),
    liberer,
    a: verrouParBail({ ...commun, onglet: 'A' }),
    b: verrouParBail({ ...commun, onglet: 'B' }),
  };
}

describe('verrou du rejeu par bail', () => {
  it('deux onglets qui tentent ensemble : un seul travaille', async () => {
    const o = deuxOnglets();
    let travaux = 0;
    const travail = async () => {
      travaux++;
      return 'fait';
    };
    const pa = o.a.tenter(travail);
    const pb = o.b.tenter(travail);
    await o.liberer();
    await o.liberer();
    const [ra, rb] = await Promise.all([pa, pb]);
    expect([ra.obtenu, rb.obtenu].filter(Boolean)).toHaveLength(1);
    expect(travaux).toBe(1);
    expect(o.stockage.lire(CLE_BAIL_REJEU)).toBeNull();
  });

  it('un bail d’un onglet fermé est repris une fois échu', async () => {
    const o = deuxOnglets();
    o.stockage.ecrire(CLE_BAIL_REJEU, JSON.stringify({ proprietaire: 'fermé', expire: 1_000 + DUREE_BAIL_MS }));
    const refuse = o.a.tenter(async () => 1);
    await o.liberer();
    expect(await refuse).toEqual({ obtenu: false });
    o.avancer(DUREE_BAIL_MS + 1);
    const pris = o.a.tenter(async () => 2);
    await o.liberer();
    expect(await pris).toEqual({ obtenu: true, valeur: 2 });
  });

  it('dans un même onglet, un second rejeu pendant le premier est refusé', async () => {
    const o = deuxOnglets();
    let finir!: () => void;
    const premier = o.a.tenter(() => new Promise<void>((r) => (finir = r)));
    await o.liberer();
    expect(await o.a.tenter(async () => 0)).toEqual({ obtenu: false });
    finir();
    expect((await premier).obtenu).toBe(true);
  });
});

describe('verrou par Web Locks', () => {
  it('ifAvailable : verrou absent → refus sans travail', async () => {
    let appele = false;
    const occupe = verrouWebLocks({ request: async (_n, _o, rappel) => rappel(null) });
    expect(await occupe.tenter(async () => (appele = true))).toEqual({ obtenu: false });
    expect(appele).toBe(false);
    const libre = verrouWebLocks({ request: async (_n, o, rappel) => (expect(o.ifAvailable).toBe(true), rappel({})) });
    expect(await libre.tenter(async () => 'ok')).toEqual({ obtenu: true, valeur: 'ok' });
  });
});

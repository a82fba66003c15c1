import { describe, expect, it, vi } from 'vitest';
import { tenirPresence } from '@/shared/pont/presence';

function reponseJson(statut: number, corps: unknown): Response {
  return new Response(JSON.stringify(corps), { status: statut, headers: { 'Content-Type': 'application/json' } });
}

describe('tenirPresence', () => {
  it('renvoie une présence dès la réponse, sans minuterie, puis finit quand le cœur le dit', async () => {
    const reponses = [
      () => reponseJson(200, { ok: true, resultat: { suite: true } }),
      () => reponseJson(200, { ok: true, resultat: { suite: true } }),
      () => reponseJson(200, { ok: true, resultat: { suite: false } }),
    ];
    const fetchFactice = vi.fn(async (_url: string, _init: RequestInit) => reponses.shift()!());
    const attendre = vi.fn(async () => {});
    await tenirPresence({ fetch: fetchFactice as unknown as typeof fetch, jeton: 'session', attendre });
    expect(fetchFactice).toHaveBeenCalledTimes(3);
    expect(attendre).not.toHaveBeenCalled();
    const [url, init] = fetchFactice.mock.calls[0]!;
    expect(url).toBe('/__korvan/presence');
    expect((init.headers as Record<string, string>)['X-Korvan-Jeton']).toBe('session');
  });

  it.each([
    ['refus du jeton', 403],
    ['hors de la fenêtre de l’application', 404],
  ])('cesse sur %s', async (_cas, statut) => {
    const fetchFactice = vi.fn(async () => reponseJson(statut, { ok: false, erreur: 'x' }));
    await tenirPresence({ fetch: fetchFactice as unknown as typeof fetch, jeton: 'j', attendre: async () => {} });
    expect(fetchFactice).toHaveBeenCalledTimes(1);
  });

  it('après une panne du réseau ou une réponse illisible, marque une pause puis reprend', async () => {
    const etapes: Array<() => Promise<Response>> = [
      () => Promise.reject(new TypeError('Failed to fetch')),
      async () => new Response('??', { status: 500 }),
      async () => reponseJson(200, { ok: true, resultat: { suite: false } }),
    ];
    const fetchFactice = vi.fn(() => etapes.shift()!());
    const attendre = vi.fn(async (_ms: number) => {});
    await tenirPresence({ fetch: fetchFactice as unknown as typeof fetch, jeton: 'j', attendre, pauseMs: 700 });
    expect(fetchFactice).toHaveBeenCalledTimes(3);
    expect(attendre.mock.calls).toEqual([[700], [700]]);
  });
});

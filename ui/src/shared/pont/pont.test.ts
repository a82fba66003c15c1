import { describe, expect, it, vi } from 'vitest';
import { creerPont, MESSAGE_PONT_ABSENT, type GestionnaireMessagesWebKit } from '@/shared/pont/pont';

function reponseJson(statut: number, corps: unknown): Response {
  return new Response(JSON.stringify(corps), { status: statut, headers: { 'Content-Type': 'application/json' } });
}

function pontServe(repondre: (url: string, init: RequestInit) => Promise<Response>, jeton: string | null = 'J3t0n') {
  const fetchFactice = vi.fn(repondre);
  const pont = creerPont({
    gestionnaireFenetre: () => null,
    jetonServe: () => jeton,
    fetch: fetchFactice as unknown as typeof fetch,
  });
  return { pont, fetchFactice };
}

describe('pont : transport de la fenêtre', () => {
  it('envoie {commande, args} et rend le résultat de la promesse', async () => {
    const postMessage = vi.fn(async () => ({ nom: 'KORVAN Tavelor' }));
    const pont = creerPont({
      gestionnaireFenetre: () => ({ postMessage }),
      jetonServe: () => null,
      fetch: vi.fn() as unknown as typeof fetch,
    });
    expect(pont.present()).toBe(true);
    await expect(pont.appeler('infos_application')).resolves.toEqual({ ok: true, valeur: { nom: 'KORVAN Tavelor' } });
    await pont.appeler('ouvrir_url_externe', { url: 'https://wa.me/242' });
    expect(postMessage.mock.calls).toEqual([
      [{ commande: 'infos_application', args: {} }],
      [{ commande: 'ouvrir_url_externe', args: { url: 'https://wa.me/242' } }],
    ]);
  });

  it.each([
    ['promesse rejetée par une Error', () => Promise.reject(new Error('Argument manquant : port')), 'Argument manquant : port'],
    ['promesse rejetée par un texte', () => Promise.reject('Caractère base64 invalide'), 'Caractère base64 invalide'],
    ['exception immédiate', () => { throw new TypeError('postMessage indisponible'); }, 'postMessage indisponible'],
    ['message sur plusieurs lignes', () => Promise.reject(new Error('ligne 1\n    at f (x.js:1)')), 'ligne 1 at f (x.js:1)'],
    ['pas de promesse (gestionnaire sans réponse)', () => undefined, "La fenêtre n'a pas renvoyé de réponse à la commande « essai »."],
  ])('échec en valeur : %s', async (_cas, comportement, message) => {
    const pont = creerPont({
      gestionnaireFenetre: () => ({ postMessage: comportement as GestionnaireMessagesWebKit['postMessage'] }),
      jetonServe: () => null,
      fetch: vi.fn() as unknown as typeof fetch,
    });
    await expect(pont.appeler('essai')).resolves.toEqual({ ok: false, message: message });
  });

  it("préfère la fenêtre au mode --serve quand les deux sont là", async () => {
    const fetchFactice = vi.fn();
    const pont = creerPont({
      gestionnaireFenetre: () => ({ postMessage: async () => 'fenetre' }),
      jetonServe: () => 'jeton',
      fetch: fetchFactice as unknown as typeof fetch,
    });
    await expect(pont.appeler('x')).resolves.toEqual({ ok: true, valeur: 'fenetre' });
    expect(fetchFactice).not.toHaveBeenCalled();
  });

  it("attend l'échange du jeton de l'adresse, puis appelle avec la session ; un échange refusé donne son message", async () => {
    const fetchFactice = vi.fn(async (_url: string, _init: RequestInit) => reponseJson(200, { ok: true, resultat: 7 }));
    let echange: (r: { ok: true; valeur: string } | { ok: false; message: string }) => void = () => {};
    const session = new Promise<{ ok: true; valeur: string } | { ok: false; message: string }>((r) => (echange = r));
    const pont = creerPont({ gestionnaireFenetre: () => null, jetonServe: () => session, fetch: fetchFactice as unknown as typeof fetch });
    expect(pont.present()).toBe(true);
    const appel = pont.appeler('x');
    await Promise.resolve();
    expect(fetchFactice).not.toHaveBeenCalled();
    echange({ ok: true, valeur: 'session' });
    await expect(appel).resolves.toEqual({ ok: true, valeur: 7 });
    expect((fetchFactice.mock.calls[0]![1].headers as Record<string, string>)['X-Korvan-Jeton']).toBe('session');

    const refuse = creerPont({
      gestionnaireFenetre: () => null,
      jetonServe: () => Promise.resolve({ ok: false as const, message: 'Adresse usée' }),
      fetch: fetchFactice as unknown as typeof fetch,
    });
    await expect(refuse.appeler('x')).resolves.toEqual({ ok: false, message: 'Adresse usée' });
    expect(fetchFactice).toHaveBeenCalledTimes(1);
  });

  it('vérifie la présence à chaque appel', async () => {
    let gestionnaire: GestionnaireMessagesWebKit | null = null;
    const pont = creerPont({ gestionnaireFenetre: () => gestionnaire, jetonServe: () => null, fetch: vi.fn() as unknown as typeof fetch });
    expect(pont.present()).toBe(false);
    await expect(pont.appeler('x')).resolves.toEqual({ ok: false, message: MESSAGE_PONT_ABSENT });
    gestionnaire = { postMessage: async () => 42 };
    expect(pont.present()).toBe(true);
    await expect(pont.appeler('x')).resolves.toEqual({ ok: true, valeur: 42 });
  });
});

describe('pont : transport du mode --serve', () => {
  it('poste les arguments en JSON avec le jeton et rend le résultat', async () => {
    const { pont, fetchFactice } = pontServe(async () => reponseJson(200, { ok: true, resultat: { version: '1.0.1' } }));
    expect(pont.present()).toBe(true);
    await expect(pont.appeler('infos_application', { a: 1 })).resolves.toEqual({ ok: true, valeur: { version: '1.0.1' } });
    const [url, init] = fetchFactice.mock.calls[0]!;
    expect(url).toBe('/__korvan/commande/infos_application');
    expect(init.method).toBe('POST');
    expect(init.body).toBe('{"a":1}');
    expect(new Headers(init.headers).get('X-Korvan-Jeton')).toBe('J3t0n');
    expect(new Headers(init.headers).get('Content-Type')).toBe('application/json');
  });

  it('encode le nom de commande dans le chemin', async () => {
    const { pont, fetchFactice } = pontServe(async () => reponseJson(404, { ok: false, erreur: 'Commande inconnue' }));
    await pont.appeler('../x?y');
    expect(fetchFactice.mock.calls[0]![0]).toBe('/__korvan/commande/..%2Fx%3Fy');
  });

  it.each([
    ['erreur de la commande', async () => reponseJson(200, { ok: false, erreur: 'Écriture fichier impossible : disque plein' }), 'Écriture fichier impossible : disque plein'],
    ['403 avec message', async () => reponseJson(403, { ok: false, erreur: 'Jeton invalide' }), 'Jeton invalide'],
    ['403 sans corps', async () => new Response('', { status: 403 }), "Accès refusé par le cœur de l'application (jeton de session invalide)."],
    ['404 avec message', async () => reponseJson(404, { ok: false, erreur: 'Commande inconnue : zut' }), 'Commande inconnue : zut'],
    ['404 sans corps', async () => new Response('introuvable', { status: 404 }), 'Commande inconnue : zut'],
    ['500 non JSON', async () => new Response('<html>', { status: 500 }), "Réponse illisible du cœur de l'application (statut 500)."],
    ['200 sans enveloppe', async () => reponseJson(200, [1, 2]), "Réponse illisible du cœur de l'application (statut 200)."],
    ['réseau coupé', async () => { throw new TypeError('Failed to fetch'); }, "Cœur de l'application injoignable : Failed to fetch"],
  ])('échec en valeur : %s', async (_cas, repondre, message) => {
    const { pont } = pontServe(repondre);
    await expect(pont.appeler('zut')).resolves.toEqual({ ok: false, message: message });
  });

  it("sans jeton ni fenêtre, le pont est absent et rien n'est envoyé", async () => {
    const { pont, fetchFactice } = pontServe(async () => reponseJson(200, { ok: true }), null);
    expect(pont.present()).toBe(false);
    await expect(pont.appeler('infos_application')).resolves.toEqual({ ok: false, message: MESSAGE_PONT_ABSENT });
    expect(fetchFactice).not.toHaveBeenCalled();
  });
});

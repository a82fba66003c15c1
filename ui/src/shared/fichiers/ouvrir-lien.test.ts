import { describe, expect, it, vi } from 'vitest';
import { ouvrirLienExterne, type OuvrirFenetre } from '@/shared/fichiers/ouvrir-lien';
import type { Pont } from '@/shared/pont/pont';
import type { Resultat } from '@/shared/resultat';

const URL_WA = 'https://wa.me/242060000000?text=Bonjour%20%C3%A9t%C3%A9';

describe('ouvrirLienExterne', () => {
  it.each([
    ['pont présent, commande acceptée', true, { ok: true, valeur: null }, 'systeme'],
    ['pont présent, adresse refusée', true, { ok: false, message: 'Adresse refusée' }, 'navigateur'],
    ['pont absent', false, { ok: true, valeur: null }, 'navigateur'],
  ] as const)('%s → %s', async (_cas, present, reponse, voie) => {
    const appeler = vi.fn(async () => reponse as Resultat<unknown>);
    const ouvrirFenetre = vi.fn<OuvrirFenetre>();
    const pont = { present: () => present, appeler } as unknown as Pont;

    await expect(ouvrirLienExterne({ pont, ouvrirFenetre }, URL_WA)).resolves.toBe(voie);

    expect(appeler.mock.calls).toEqual(present ? [['ouvrir_url_externe', { url: URL_WA }]] : []);
    expect(ouvrirFenetre.mock.calls).toEqual(voie === 'navigateur' ? [[URL_WA, '_blank', 'noopener,noreferrer']] : []);
  });
});

import { describe, expect, it, vi } from 'vitest';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import {
  ecrireFiche,
  MESSAGE_CONFLIT,
  MESSAGE_CREATION_FAITE,
  MESSAGE_MODIFICATION_FAITE,
  MESSAGE_HORS_LIGNE,
  MESSAGE_REFUS_MAITRE,
  MESSAGE_SUPPRESSION_REFUSEE,
  supprimerFiches,
  type ContexteEcriture,
  type ResultatChangementExterne,
} from '@/features/modules/api/ecriture-fiches';

function acces(): AccesFiches & { enregistrerFiche: ReturnType<typeof vi.fn>; supprimerFiches: ReturnType<typeof vi.fn> } {
  return {
    lireTable: vi.fn(),
    enregistrerFiche: vi.fn(async (_t: string, f: Record<string, unknown>) => ({ ok: true as const, valeur: { ...f, id: 'nouveau' } })),
    supprimerFiches: vi.fn(async (_t: string, ids: readonly string[]) => ({ ok: true as const, valeur: ids.length })),
  } as never;
}

function contexte(extra: Partial<ContexteEcriture> = {}): ContexteEcriture {
  let n = 0;
  return {
    acces: acces(),
    table: 'commandes_menuiserie',
    formation: false,
    maintenant: () => new Date('2026-03-14T09:00:00.000Z'),
    nouvelUuid: () => `uuid-${++n}`,
    ...extra,
  };
}

describe('écriture sur le poste', () => {
  it('création et modification par le magasin, avec le mode formation', async () => {
    const ctx = contexte({ formation: true });
    expect(await ecrireFiche(ctx, { nom_client: 'A' }, null)).toEqual({ ok: true, valeur: { fiche: { nom_client: 'A', id: 'nouveau' }, message: MESSAGE_CREATION_FAITE } });
    expect(ctx.acces.enregistrerFiche).toHaveBeenLastCalledWith('commandes_menuiserie', { nom_client: 'A' }, true);
    expect(await ecrireFiche(ctx, { nom_client: 'B' }, { id: 'x', versionBase: 3 })).toMatchObject({ ok: true, valeur: { message: MESSAGE_MODIFICATION_FAITE } });
    expect(ctx.acces.enregistrerFiche).toHaveBeenLastCalledWith('commandes_menuiserie', { nom_client: 'B', id: 'x' }, true);
  });

  it('un refus du cœur revient avec son message', async () => {
    const ctx = contexte();
    (ctx.acces.enregistrerFiche as ReturnType<typeof vi.fn>).mockResolvedValueOnce({ ok: false, message: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
    expect(await ecrireFiche(ctx, {}, null)).toEqual({ ok: false, conflit: false, message: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
  });

  it('la mutation externe est ignorée en mode formation', async () => {
    const mutationExterne = vi.fn();
    const ctx = contexte({ formation: true, mutationExterne });
    await ecrireFiche(ctx, {}, null);
    await supprimerFiches(ctx, ['a']);
    expect(mutationExterne).not.toHaveBeenCalled();
  });
});

describe('écriture chez un collaborateur', () => {
  it('soumet un « upsert » complété (id, op_uuid, version, instants, est_formation)', async () => {
    const mutationExterne = vi.fn(async (): Promise<ResultatChangementExterne> => ({ ok: true, record: { id: 'x', version_enregistrement: 4 } }));
    const ctx = contexte({ mutationExterne });
    const r = await ecrireFiche(ctx, { nom_client: 'A' }, { id: 'x', versionBase: 3 });
    expect(mutationExterne).toHaveBeenCalledWith({
      type: 'upsert',
      table: 'commandes_menuiserie',
      base_version: 3,
      record: {
        nom_client: 'A',
        id: 'x',
        op_uuid: 'uuid-1',
        version_enregistrement: 4,
        cree_le: '2026-03-14T09:00:00.000Z',
        modifie_le: '2026-03-14T09:00:00.000Z',
        est_formation: false,
      },
    });
    expect(r).toEqual({ ok: true, valeur: { fiche: { id: 'x', version_enregistrement: 4 }, message: MESSAGE_MODIFICATION_FAITE } });
    await ecrireFiche(ctx, {}, null);
    expect(mutationExterne.mock.calls[1]).toMatchObject([{ base_version: null, record: { id: 'uuid-2', op_uuid: 'uuid-3', version_enregistrement: 1 } }]);
  });

  it.each([
    [{ conflit: true }, { ok: false, conflit: true, message: MESSAGE_CONFLIT }],
    [{ conflit: true, message: 'Conflit de version détecté (HTTP 409).' }, { ok: false, conflit: true, message: 'Conflit de version détecté (HTTP 409).' }],
    [{ ok: true, horsLigne: true }, { ok: true, valeur: { message: MESSAGE_HORS_LIGNE } }],
    [{ ok: false, message: 'Action refusée pour votre rôle.' }, { ok: false, conflit: false, message: 'Action refusée pour votre rôle.' }],
    [{ ok: false }, { ok: false, conflit: false, message: MESSAGE_REFUS_MAITRE }],
  ] as const)('réponse %j → %j', async (reponse, attendu) => {
    const ctx = contexte({ mutationExterne: async () => reponse });
    expect(await ecrireFiche(ctx, {}, null)).toMatchObject(attendu);
  });

  it('suppression : un « delete » par id, arrêt au premier refus (hors ligne compte comme accepté)', async () => {
    const reponses: ResultatChangementExterne[] = [{ ok: true }, { ok: false, horsLigne: true }, { ok: false }, { ok: true }];
    const mutationExterne = vi.fn(async () => reponses.shift() ?? {});
    const ctx = contexte({ mutationExterne });
    expect(await supprimerFiches(ctx, ['a', 'b', 'c', 'd'])).toEqual({ ok: false, message: MESSAGE_SUPPRESSION_REFUSEE });
    expect(mutationExterne.mock.calls.map((c) => (c as unknown as [{ id: string }])[0].id)).toEqual(['a', 'b', 'c']);
    expect(ctx.acces.supprimerFiches).not.toHaveBeenCalled();
  });
});

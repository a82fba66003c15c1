import { describe, expect, it, vi } from 'vitest';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { ecrireFiche, MESSAGE_CREATION_FAITE, MESSAGE_MODIFICATION_FAITE, type ContexteEcriture } from '@/features/modules/api/ecriture-fiches';

function acces(): AccesFiches & { enregistrerFiche: ReturnType<typeof vi.fn>; supprimerFiches: ReturnType<typeof vi.fn> } {
  return {
    lireTable: vi.fn(),
    enregistrerFiche: vi.fn(async (_t: string, f: Record<string, unknown>) => ({ ok: true as const, valeur: { ...f, id: 'nouveau' } })),
    supprimerFiches: vi.fn(async (_t: string, ids: readonly string[]) => ({ ok: true as const, valeur: ids.length })),
  } as never;
}

function contexte(extra: Partial<ContexteEcriture> = {}): ContexteEcriture {
  return { acces: acces(), table: 'commandes_menuiserie', formation: false, ...extra };
}

describe('écriture sur le poste', () => {
  it('création et modification par le magasin, avec le mode formation', async () => {
    const ctx = contexte({ formation: true });
    expect(await ecrireFiche(ctx, { nom_client: 'A' }, null)).toEqual({ ok: true, valeur: { fiche: { nom_client: 'A', id: 'nouveau' }, message: MESSAGE_CREATION_FAITE } });
    expect(ctx.acces.enregistrerFiche).toHaveBeenLastCalledWith('commandes_menuiserie', { nom_client: 'A' }, true);
    expect(await ecrireFiche(ctx, { nom_client: 'B' }, { id: 'x', versionBase: 3 })).toMatchObject({ ok: true, valeur: { message: MESSAGE_MODIFICATION_FAITE } });
    // La version lue à l'ouverture accompagne la modification (le cœur du poste ne s'en sert pas).
    expect(ctx.acces.enregistrerFiche).toHaveBeenLastCalledWith('commandes_menuiserie', { nom_client: 'B', id: 'x' }, true, 3);
  });

  it('un refus du cœur revient avec son message', async () => {
    const ctx = contexte();
    (ctx.acces.enregistrerFiche as ReturnType<typeof vi.fn>).mockResolvedValueOnce({ ok: false, message: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
    expect(await ecrireFiche(ctx, {}, null)).toEqual({ ok: false, message: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
  });
});

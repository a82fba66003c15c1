// @vitest-environment jsdom
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { magasinMemoire } from '@/features/modules/components/essai-ecran';
import { oublierFichesLues, prechargerFiches, useFichesModule } from '@/features/modules/hooks/useFichesModule';

const module1 = trouverModule('module1') as ConfigModule;
const module2 = trouverModule('module2') as ConfigModule;

const fiche = (id: string, modifie_le: string, extra: Record<string, unknown> = {}) => ({ id, modifie_le, version_enregistrement: 1, ...extra });

beforeEach(oublierFichesLues);

describe('fiches du module', () => {
  it('rangées par dernière modification ; fiches de formation à part ; table d’un collaborateur sans formation', async () => {
    const acces = magasinMemoire({
      commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z'), fiche('b', '2026-03-01T00:00:00.000Z'), fiche('f', '2026-02-01T00:00:00.000Z', { est_formation: true })],
    });
    const normal = renderHook(() => useFichesModule(module1, false, acces, undefined));
    await waitFor(() => expect(normal.result.current.charge).toBe(true));
    expect(normal.result.current.fiches.map((f) => f.id)).toEqual(['b', 'a']);
    const formation = renderHook(() => useFichesModule(module1, true, acces, undefined));
    await waitFor(() => expect(formation.result.current.fiches.map((f) => f.id)).toEqual(['f']));
    const externes = { commandes_menuiserie: [fiche('x', '2026-01-01'), fiche('y', '2026-05-01'), fiche('z', '2026-06-01', { est_formation: true })] };
    const collaborateur = renderHook(() => useFichesModule(module1, false, acces, externes));
    expect(collaborateur.result.current.fiches.map((f) => f.id)).toEqual(['y', 'x']);
  });

  it('revenir sur un module montre aussitôt les dernières fiches lues, puis la lecture fraîche ; une relecture identique garde les mêmes lignes', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z')] });
    const premier = renderHook(() => useFichesModule(module1, false, acces, undefined));
    expect(premier.result.current.charge).toBe(false);
    await waitFor(() => expect(premier.result.current.charge).toBe(true));
    const lues = premier.result.current.fiches;
    premier.unmount();

    const second = renderHook(() => useFichesModule(module1, false, acces, undefined));
    expect(second.result.current.charge).toBe(true);
    expect(second.result.current.fiches).toBe(lues);
    await waitFor(() => expect(second.result.current.chargement).toBe(false));
    expect(second.result.current.fiches).toBe(lues);

    acces.tables.get('commandes_menuiserie')?.push(fiche('b', '2026-02-01T00:00:00.000Z'));
    await act(() => second.result.current.charger());
    expect(second.result.current.fiches.map((f) => f.id)).toEqual(['b', 'a']);
  });

  it('une lecture en échec laisse les lignes montrées', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01')] });
    const { result } = renderHook(() => useFichesModule(module1, false, acces, undefined));
    await waitFor(() => expect(result.current.fiches).toHaveLength(1));
    acces.lireTable = async () => ({ ok: false, message: 'Base indisponible' });
    await act(() => result.current.charger());
    expect(result.current.fiches).toHaveLength(1);
    expect(result.current.chargement).toBe(false);
  });

  it('la lecture d’avance remplit les modules pas encore lus, sans toucher ceux qui le sont', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01')], catalogue_ouvrages: [fiche('c', '2026-01-01')] });
    const ouvert = renderHook(() => useFichesModule(module1, false, acces, undefined));
    await waitFor(() => expect(ouvert.result.current.charge).toBe(true));
    const lectures = acces.appels.lire;
    prechargerFiches(acces, [module1, module2]);
    await waitFor(() => expect(acces.appels.lire).toBe(lectures + 1));
    const catalogue = renderHook(() => useFichesModule(module2, false, acces, undefined));
    expect(catalogue.result.current.charge).toBe(true);
    expect(catalogue.result.current.fiches.map((f) => f.id)).toEqual(['c']);
  });

  it('une fiche écrite prend sa place et une fiche supprimée s’en va sans relire la table ; le retour sur le module les montre', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z'), fiche('b', '2026-02-01T00:00:00.000Z')] });
    const premier = renderHook(() => useFichesModule(module1, false, acces, undefined));
    await waitFor(() => expect(premier.result.current.charge).toBe(true));
    const lectures = acces.appels.lire;
    act(() => premier.result.current.integrer([fiche('a', '2026-03-01T00:00:00.000Z', { version_enregistrement: 2 }), fiche('n', '2026-02-15T00:00:00.000Z')]));
    expect(premier.result.current.fiches.map((f) => [f.id, f.version_enregistrement])).toEqual([['a', 2], ['n', 1], ['b', 1]]);
    act(() => premier.result.current.retirer(['b']));
    expect(premier.result.current.fiches.map((f) => f.id)).toEqual(['a', 'n']);
    expect(acces.appels.lire).toBe(lectures);
    premier.unmount();
    const second = renderHook(() => useFichesModule(module1, false, acces, undefined));
    expect(second.result.current.fiches.map((f) => f.id)).toEqual(['a', 'n']);
  });

  it('chez un collaborateur, une écriture se relit des tables reçues du poste', async () => {
    const acces = magasinMemoire();
    const externes = { commandes_menuiserie: [fiche('x', '2026-01-01')] };
    const { result } = renderHook(() => useFichesModule(module1, false, acces, externes));
    expect(result.current.fiches.map((f) => f.id)).toEqual(['x']);
    // Le poste a renvoyé sa table, qui porte la fiche soumise : c'est elle qui est montrée.
    externes.commandes_menuiserie.push(fiche('y', '2026-02-01'));
    await act(async () => result.current.integrer([fiche('y', '2026-02-01', { version_enregistrement: 9 })]));
    expect(result.current.fiches.map((f) => [f.id, f.version_enregistrement])).toEqual([['y', 1], ['x', 1]]);
    expect(acces.appels.lire).toBe(0);
  });
});

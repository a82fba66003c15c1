// @vitest-environment jsdom
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { magasinMemoire } from '@/features/modules/components/essai-ecran';
import { oublierFichesLues, prechargerFiches, useFichesModule } from '@/features/modules/hooks/useFichesModule';

const module1 = trouverModule('module1') as ConfigModule;
const module2 = trouverModule('module2') as ConfigModule;

const fiche = (id: string, modifie_le: string, extra: Record<string, unknown> = {}) => ({ id, modifie_le, version_enregistrement: 1, ...extra });

beforeEach(oublierFichesLues);

describe('fiches du module', () => {
  it('rangées par dernière modification ; fiches de formation à part', async () => {
    const acces = magasinMemoire({
      commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z'), fiche('b', '2026-03-01T00:00:00.000Z'), fiche('f', '2026-02-01T00:00:00.000Z', { est_formation: true })],
    });
    const normal = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(normal.result.current.charge).toBe(true));
    expect(normal.result.current.fiches.map((f) => f.id)).toEqual(['b', 'a']);
    const formation = renderHook(() => useFichesModule(module1, true, acces));
    await waitFor(() => expect(formation.result.current.fiches.map((f) => f.id)).toEqual(['f']));
  });

  it('revenir sur un module montre aussitôt les dernières fiches lues, puis la lecture fraîche ; une relecture identique garde les mêmes lignes', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z')] });
    const premier = renderHook(() => useFichesModule(module1, false, acces));
    expect(premier.result.current.charge).toBe(false);
    await waitFor(() => expect(premier.result.current.charge).toBe(true));
    const lues = premier.result.current.fiches;
    premier.unmount();

    const second = renderHook(() => useFichesModule(module1, false, acces));
    expect(second.result.current.charge).toBe(true);
    expect(second.result.current.fiches).toBe(lues);
    await waitFor(() => expect(second.result.current.chargement).toBe(false));
    expect(second.result.current.fiches).toBe(lues);

    acces.tables.get('commandes_menuiserie')?.push(fiche('b', '2026-02-01T00:00:00.000Z'));
    await act(() => second.result.current.charger());
    expect(second.result.current.fiches.map((f) => f.id)).toEqual(['b', 'a']);
  });

  it('avec une source à révisions, revenir sur un module inchangé ne relit rien ; après une écriture de l’écran, la lecture est entière', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z')] });
    let revision = 'r1';
    const demandes: (string | null)[] = [];
    acces.lireTableSiChangee = async (table, formation, connue) => {
      demandes.push(connue);
      if (connue === revision) return { ok: true, valeur: { inchangee: true } };
      const r = await acces.lireTable(table, formation);
      return r.ok ? { ok: true, valeur: { inchangee: false, fiches: r.valeur, revision } } : r;
    };
    const premier = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(premier.result.current.charge).toBe(true));
    const lues = premier.result.current.fiches;
    premier.unmount();

    const second = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(second.result.current.chargement).toBe(false));
    expect(second.result.current.fiches).toBe(lues);
    expect(demandes).toEqual([null, 'r1']);

    // Écrite ailleurs : nouvelle révision, la relecture l'apporte.
    acces.tables.get('commandes_menuiserie')?.push(fiche('b', '2026-02-01T00:00:00.000Z'));
    revision = 'r2';
    await act(() => second.result.current.charger());
    expect(second.result.current.fiches.map((f) => f.id)).toEqual(['b', 'a']);
    // Écrite par l'écran : la révision gardée ne vaut plus, la lecture suivante est entière.
    act(() => second.result.current.retirer(['a']));
    await act(() => second.result.current.charger());
    expect(demandes.at(-1)).toBeNull();
  });

  it('une lecture en échec laisse les lignes montrées', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01')] });
    const { result } = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(result.current.fiches).toHaveLength(1));
    acces.lireTable = async () => ({ ok: false, message: 'Base indisponible' });
    await act(() => result.current.charger());
    expect(result.current.fiches).toHaveLength(1);
    expect(result.current.chargement).toBe(false);
  });

  it('la lecture d’avance remplit les modules pas encore lus, sans toucher ceux qui le sont', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01')], catalogue_ouvrages: [fiche('c', '2026-01-01')] });
    const ouvert = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(ouvert.result.current.charge).toBe(true));
    const lectures = acces.appels.lire;
    const lecture = vi.spyOn(acces, 'lireTable');
    prechargerFiches(acces, [module1, module2]);
    await waitFor(() => expect(acces.appels.lire).toBe(lectures + 1));
    // Le compte monte à l'appel ; la table n'est gardée qu'à la réponse, attendue ici.
    await lecture.mock.results.at(-1)?.value;
    const catalogue = renderHook(() => useFichesModule(module2, false, acces));
    expect(catalogue.result.current.charge).toBe(true);
    expect(catalogue.result.current.fiches.map((f) => f.id)).toEqual(['c']);
  });

  it('une fiche écrite prend sa place et une fiche supprimée s’en va sans relire la table ; le retour sur le module les montre', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [fiche('a', '2026-01-01T00:00:00.000Z'), fiche('b', '2026-02-01T00:00:00.000Z')] });
    const premier = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(premier.result.current.charge).toBe(true));
    const lectures = acces.appels.lire;
    act(() => premier.result.current.integrer([fiche('a', '2026-03-01T00:00:00.000Z', { version_enregistrement: 2 }), fiche('n', '2026-02-15T00:00:00.000Z')]));
    expect(premier.result.current.fiches.map((f) => [f.id, f.version_enregistrement])).toEqual([['a', 2], ['n', 1], ['b', 1]]);
    act(() => premier.result.current.retirer(['b']));
    expect(premier.result.current.fiches.map((f) => f.id)).toEqual(['a', 'n']);
    expect(acces.appels.lire).toBe(lectures);
    premier.unmount();
    const second = renderHook(() => useFichesModule(module1, false, acces));
    expect(second.result.current.fiches.map((f) => f.id)).toEqual(['a', 'n']);
  });
});

// @vitest-environment jsdom
// Les fiches de l'écran de module sur l'appareil d'un collaborateur : le même hook que sur le
// poste, sur la source de l'appareil (tables reçues du poste).
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { creerSourceCollaborateur, type ClientAppareil } from '@/app/appareil/source-collaborateur';
import { sourceFactice } from '@/app/essais/source-factice';
import type { EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { oublierFichesLues, useFichesModule } from '@/features/modules/hooks/useFichesModule';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import { reussi } from '@/shared/resultat';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';

const module1 = trouverModule('module1') as ConfigModule;

const fiche = (id: string, modifie_le: string, extra: Record<string, unknown> = {}) => ({ id, modifie_le, version_enregistrement: 1, ...extra });

// Un client d'appareil dont les tables reçues changent à la demande, abonnés prévenus.
function appareil(tables: Record<string, Fiche[]>) {
  let etat: EtatSecondaire = { jeton: 'j', compte: null, structure: { ...STRUCTURE_DEFAUT, niveaux: [] }, tables, enLigne: true, file: [], conflits: [], messageRejoindre: '', identifiantRejoindre: '' };
  const abonnes = new Set<() => void>();
  const client: ClientAppareil = {
    lire: () => etat,
    abonner: (rappel) => (abonnes.add(rappel), () => void abonnes.delete(rappel)),
    soumettreChangement: vi.fn(),
    resoudreConflit: vi.fn(),
  };
  const formation = magasinMemoire();
  const acces = creerSourceCollaborateur({ client, page: sourceFactice().source, formation, maintenant: () => new Date(), nouvelUuid: () => 'u', relances: { journaliser: vi.fn(async () => reussi('2026-12-19T09:30:00.000Z')), dernieres: vi.fn(async () => reussi({})) }, });
  const recevoir = (suivantes: Record<string, Fiche[]>) => {
    etat = { ...etat, tables: suivantes };
    for (const a of [...abonnes]) a();
  };
  return { acces, formation, recevoir };
}

beforeEach(oublierFichesLues);

describe('fiches du module chez un collaborateur', () => {
  it('la table reçue du poste, sans les fiches de formation, rangée par modification', async () => {
    const { acces } = appareil({ commandes_menuiserie: [fiche('x', '2026-01-01'), fiche('y', '2026-05-01'), fiche('z', '2026-06-01', { est_formation: true })] });
    const collaborateur = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(collaborateur.result.current.charge).toBe(true));
    expect(collaborateur.result.current.fiches.map((f) => f.id)).toEqual(['y', 'x']);
  });

  it('une écriture se relit des tables reçues du poste', async () => {
    const { acces, formation, recevoir } = appareil({ commandes_menuiserie: [fiche('x', '2026-01-01')] });
    const { result } = renderHook(() => useFichesModule(module1, false, acces));
    await waitFor(() => expect(result.current.charge).toBe(true));
    expect(result.current.fiches.map((f) => f.id)).toEqual(['x']);
    // Le poste a renvoyé sa table, qui porte la fiche soumise : c'est elle qui est montrée.
    await act(async () => result.current.integrer([fiche('y', '2026-02-01', { version_enregistrement: 9 })]));
    await act(async () => recevoir({ commandes_menuiserie: [fiche('x', '2026-01-01'), fiche('y', '2026-02-01')] }));
    expect(result.current.fiches.map((f) => [f.id, f.version_enregistrement])).toEqual([['y', 1], ['x', 1]]);
    expect(formation.appels.lire).toBe(0);
  });
});

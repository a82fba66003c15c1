// @vitest-environment jsdom
// Aperçu du cœur à la première ouverture d'un module : compte, cartes et premières lignes
// montrés tant que la table entière n'est pas lue, puis remplacés par elle.
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches, ApercuListe } from '@/shared/donnees/source-donnees';
import { reussi, type Resultat } from '@/shared/resultat';
import { ecrireContexteListe, oublierContextesListe } from '@/features/modules/hooks/contextes-liste';
import { oublierFichesLues } from '@/features/modules/hooks/useFichesModule';
import { magasinMemoire, rendreEcran } from '@/features/modules/components/essai-ecran';

const module5 = trouverModule('module5') as ConfigModule;
const module3 = trouverModule('module3') as ConfigModule;

const operation = (n: number): Fiche => ({
  id: `op${n}`,
  numero_piece: `CA-${n}`,
  date_operation: `0${n}/03/2026`,
  libelle_operation: `Vente ${n}`,
  montant_entree: n * 1000,
  statut: 'Validé',
  modifie_le: `2026-03-0${n}T10:00:00.000Z`,
  version_enregistrement: 1,
  est_exemple: false,
});

const APERCU: ApercuListe = { total: 48000, exemples: false, indicateurs: [123456, 7, 48000], fiches: [operation(9), operation(8)] };

// Table dont la lecture attend le feu vert de l'essai ; aperçu rendu aussitôt.
function accesLent(fiches: Fiche[]) {
  const base = magasinMemoire({ caisse_menuiserie: fiches, stock_bois_quincaillerie: fiches });
  let liberer: () => void = () => {};
  const feu = new Promise<void>((ok) => {
    liberer = ok;
  });
  const apercuListe = vi.fn(async (): Promise<Resultat<ApercuListe>> => reussi(APERCU));
  const acces: AccesFiches = {
    ...base,
    lireTable: async (table, formation) => {
      await feu;
      return base.lireTable(table, formation);
    },
    apercuListe,
  };
  return { acces, apercuListe, liberer };
}

const lignes = () => screen.getByTestId('liste-module5').querySelectorAll('.corps-liste [role="row"]').length;

beforeEach(() => {
  oublierContextesListe();
  oublierFichesLues();
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(() => cleanup());

describe('aperçu de la liste à la première ouverture', () => {
  it('compte, cartes et premières lignes du cœur, la sélection et l’export en attente ; puis la table lue', async () => {
    const { acces, apercuListe, liberer } = accesLent([operation(1), operation(2), operation(3)]);
    rendreEcran(module5, { acces });
    await screen.findByText('48000 éléments');
    expect(apercuListe).toHaveBeenCalledWith('caisse_menuiserie', false, { colonne: 'date_operation', sens: 'desc' }, expect.any(Number));
    expect(lignes()).toBe(2);
    expect(screen.getByTestId('lecture-liste-module5').textContent).toBe('Lecture des 47998 autres éléments…');
    expect(screen.getByText(/123\s456 FCFA/)).toBeTruthy();
    expect(screen.getByTestId('csv-export-module5')).toHaveProperty('disabled', true);
    // Tout sélectionner choisirait les seules lignes de l'aperçu : rien ne se passe.
    fireEvent.click(screen.getByRole('checkbox', { name: /Tout sélectionner/ }));
    expect(screen.queryByText(/Supprimer \(/)).toBeNull();

    await act(async () => liberer());
    await screen.findByText('3 éléments');
    expect(lignes()).toBe(3);
    expect(screen.queryByTestId('lecture-liste-module5')).toBeNull();
    expect(screen.getByTestId('csv-export-module5')).toHaveProperty('disabled', false);
  });

  it('une recherche tapée pendant l’aperçu le remplace par l’attente de la table', async () => {
    const { acces, liberer } = accesLent([operation(1), operation(2)]);
    rendreEcran(module5, { acces });
    await screen.findByText('48000 éléments');
    fireEvent.change(screen.getByTestId('recherche-module5'), { target: { value: 'vente 2' } });
    expect(screen.getByText('Chargement des données locales...')).toBeTruthy();
    expect(screen.queryByText('48000 éléments')).toBeNull();
    await act(async () => liberer());
    await screen.findByText('1 élément');
  });

  it('aucun aperçu pour un tri par collation ni pour un module déjà ouvert (contexte gardé)', async () => {
    const stock = accesLent([]);
    rendreEcran(module3, { acces: stock.acces });
    await act(async () => stock.liberer());
    await waitFor(() => expect(screen.queryByText('Chargement des données locales...')).toBeNull());
    expect(stock.apercuListe).not.toHaveBeenCalled();
    cleanup();

    ecrireContexteListe(module5.id, { recherche: '', filtreStatut: 'TOUS', triColonne: 'date_operation', triSens: 'desc', scrollY: 0 });
    const caisse = accesLent([operation(1)]);
    rendreEcran(module5, { acces: caisse.acces });
    await act(async () => caisse.liberer());
    await screen.findByText('1 élément');
    expect(caisse.apercuListe).not.toHaveBeenCalled();
  });
});

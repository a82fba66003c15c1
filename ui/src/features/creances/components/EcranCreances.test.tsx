// @vitest-environment jsdom
// Vue des créances sur une source simulée : ordre, total, relance journalisée avant l'ouverture
// de WhatsApp, numéros absents ou mal formés, appareil collaborateur (relances lues et
// journalisées par le poste).
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { creerSourceCollaborateur, type ClientAppareil } from '@/app/appareil/source-collaborateur';
import { sourceFactice } from '@/app/essais/source-factice';
import type { EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { EcranCreances, LIGNES_PAR_PAQUET } from '@/features/creances/components/EcranCreances';
import { pageCreances } from '@/features/creances/domain/creances';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import { echoue, reussi } from '@/shared/resultat';

afterEach(cleanup);

const TABLES: Record<string, Fiche[]> = {
  commandes_menuiserie: [
    { id: 'a', numero_commande: 'CMD-A', nom_client: 'M. Ngoma (Moungali)', reste_a_payer: 100000, date_livraison: '01/12/2026' },
    { id: 'b', numero_commande: 'CMD-B', nom_client: 'Mme Itoua', reste_a_payer: 40000, date_livraison: '20/11/2026' },
    { id: 'c', numero_commande: 'CMD-C', nom_client: 'M. Sans', reste_a_payer: 0, date_livraison: '01/01/2026' },
  ],
  personnel_atelier: [
    { id: 'p1', nom_complet: 'M. Ngoma', telephone: '06 512 48 90' },
    { id: 'p2', nom_complet: 'Mme Itoua (Client)', telephone: '06-AB' },
  ],
};

function monter(options: { secondaire?: boolean; refus?: string; tables?: Record<string, Fiche[]> } = {}) {
  const tables = options.tables ?? TABLES;
  // Sur l'appareil d'un collaborateur, l'écran lit par la source de l'appareil (tables reçues du
  // poste) ; les relances de `source` jouent alors les routes du poste, ses lectures de tables
  // ne doivent pas servir.
  const source = {
    // Le poste : les créances rangées par le cœur (mêmes règles), le répertoire par ses champs.
    creancesClients: vi.fn(async (debut: number, nombre: number) => reussi({ ...pageCreances(tables.commandes_menuiserie ?? [], debut, nombre) })),
    lireChampsModule: vi.fn(async (t: string) => reussi(tables[t] ?? [])),
    dernieresRelances: vi.fn(async () => reussi({ b: '2026-12-18T08:05:00.000Z' })),
    journaliserRelance: vi.fn(async () => (options.refus ? echoue(options.refus) : reussi('2026-12-19T09:30:00.000Z'))),
  };
  const ouvrirLien = vi.fn(async (_url: string) => undefined);
  const client: ClientAppareil = { lire: () => etatAppareil(tables), abonner: () => () => undefined, soumettreChangement: vi.fn(), resoudreConflit: vi.fn() };
  const sourceEcran = options.secondaire
    ? creerSourceCollaborateur({
        client,
        page: { ...sourceFactice().source, ...source },
        formation: magasinMemoire(),
        maintenant: () => new Date(),
        nouvelUuid: () => 'u',
        relances: { journaliser: source.journaliserRelance, dernieres: source.dernieresRelances },
      })
    : source;
  render(
    <EcranCreances
      source={sourceEcran}
      structure={{ ...STRUCTURE_DEFAUT, niveaux: [], nomOrganisme: 'Atelier Iroko' }}
      peutEcrire
      ouvrirLien={ouvrirLien}
      ouvrirCommande={vi.fn()}
      maintenant={() => new Date(2026, 11, 19, 10)}
    />,
  );
  return { source, ouvrirLien };
}

function etatAppareil(tables: EtatSecondaire['tables']): EtatSecondaire {
  return { jeton: 'j', compte: null, structure: { ...STRUCTURE_DEFAUT, niveaux: [] }, tables, enLigne: true, file: [], conflits: [], messageRejoindre: '', identifiantRejoindre: '' };
}

const ligne = (id: string) => within(screen.getByTestId(`creance-${id}`));

describe('créances clients', () => {
  it('la plus ancienne d’abord, le total, la dernière relance lue du cœur', async () => {
    monter();
    await screen.findByTestId('liste-creances');
    expect(screen.getAllByRole('listitem').map((li) => li.getAttribute('data-testid'))).toEqual(['creance-b', 'creance-a']);
    expect(screen.getByTestId('total-creances').textContent).toBe('2 commandes à encaisser · Total dû : 140 000 FCFA');
    expect(ligne('b').getByTestId('derniere-relance').textContent).toMatch(/^Dernière relance : 18\/12\/2026 à \d\d:05$/);
    expect(ligne('a').queryByTestId('derniere-relance')).toBeNull();
  });

  it('relance : journalisée, puis WhatsApp ouvert sur le numéro du répertoire avec l’indicatif du pays', async () => {
    const { source, ouvrirLien } = monter();
    await screen.findByTestId('liste-creances');
    fireEvent.click(ligne('a').getByRole('button', { name: 'Relancer sur WhatsApp' }));
    await waitFor(() => expect(ouvrirLien).toHaveBeenCalledTimes(1));
    expect(source.journaliserRelance).toHaveBeenCalledWith('a');
    const url = new URL(ouvrirLien.mock.calls[0]![0]);
    expect(url.pathname).toBe('/242065124890');
    expect(url.searchParams.get('text')).toMatch(/^Bonjour M\. Ngoma, ici Atelier Iroko\. .*il reste 100 000 FCFA à régler sur votre commande CMD-A\./);
    await waitFor(() => expect(ligne('a').getByTestId('derniere-relance').textContent).toMatch(/^Dernière relance : 19\/12\/2026/));
  });

  it('numéro mal formé ou refus du cœur : rien n’est ouvert', async () => {
    const { source, ouvrirLien } = monter({ refus: 'Rôle Lecteur : la modification n’est pas autorisée.' });
    await screen.findByTestId('liste-creances');
    fireEvent.click(ligne('b').getByRole('button', { name: 'Relancer sur WhatsApp' }));
    expect((await ligne('b').findByRole('alert')).textContent).toMatch(/^Numéro mal formé \(06-AB\)/);
    expect(source.journaliserRelance).not.toHaveBeenCalled();
    fireEvent.click(ligne('a').getByRole('button', { name: 'Relancer sur WhatsApp' }));
    expect((await ligne('a').findByRole('alert')).textContent).toBe('Rôle Lecteur : la modification n’est pas autorisée.');
    expect(ouvrirLien).not.toHaveBeenCalled();
  });

  it('appareil collaborateur : tables reçues du poste, relances lues et notées par le poste', async () => {
    const { source, ouvrirLien } = monter({ secondaire: true });
    await screen.findByTestId('liste-creances');
    expect(source.creancesClients).not.toHaveBeenCalled();
    expect(source.lireChampsModule).not.toHaveBeenCalled();
    await waitFor(() => expect(ligne('b').getByTestId('derniere-relance').textContent).toMatch(/^Dernière relance : 18\/12\/2026/));
    fireEvent.click(ligne('a').getByRole('button', { name: 'Relancer sur WhatsApp' }));
    await waitFor(() => expect(ouvrirLien).toHaveBeenCalledTimes(1));
    expect(source.journaliserRelance).toHaveBeenCalledWith('a');
    await waitFor(() => expect(ligne('a').getByTestId('derniere-relance').textContent).toMatch(/^Dernière relance : 19\/12\/2026/));
  });

  it('appareil collaborateur hors ligne : la relance non notée n’ouvre pas WhatsApp', async () => {
    const { source, ouvrirLien } = monter({ secondaire: true, refus: 'Poste injoignable : la relance ne peut pas être notée, réessayez une fois le Wi-Fi revenu.' });
    await screen.findByTestId('liste-creances');
    fireEvent.click(ligne('a').getByRole('button', { name: 'Relancer sur WhatsApp' }));
    expect((await ligne('a').findByRole('alert')).textContent).toMatch(/^Poste injoignable/);
    expect(source.journaliserRelance).toHaveBeenCalledWith('a');
    expect(ouvrirLien).not.toHaveBeenCalled();
  });

  it('beaucoup de commandes dues : les plus anciennes par paquets, le total sur toutes', async () => {
    const n = LIGNES_PAR_PAQUET + 50;
    const commandes = Array.from({ length: n }, (_, i) => ({
      id: `c${i}`,
      numero_commande: `CMD-${String(i).padStart(4, '0')}`,
      nom_client: 'M. Ngoma',
      reste_a_payer: 1000,
      date_livraison: `${String(1 + (i % 28)).padStart(2, '0')}/${String(1 + Math.floor(i / 28) % 12).padStart(2, '0')}/2025`,
    }));
    const { source } = monter({ tables: { commandes_menuiserie: commandes, personnel_atelier: [] } });
    await screen.findByTestId('liste-creances');
    expect(screen.getAllByRole('listitem')).toHaveLength(LIGNES_PAR_PAQUET);
    expect(screen.getByTestId('total-creances').textContent).toBe(`${n} commandes à encaisser · Total dû : 250 000 FCFA`);
    expect(screen.getByTestId('creances-suite').textContent).toBe('Afficher 50 commandes de plus (50 restantes)');
    // Le poste ne lit que la page montrée, jamais la table des commandes.
    expect(source.creancesClients).toHaveBeenLastCalledWith(0, LIGNES_PAR_PAQUET);
    expect(source.lireChampsModule).not.toHaveBeenCalledWith('commandes_menuiserie', expect.anything());
    fireEvent.click(screen.getByTestId('creances-suite'));
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(n));
    expect(source.creancesClients).toHaveBeenLastCalledWith(0, 2 * LIGNES_PAR_PAQUET);
    expect(screen.queryByTestId('creances-suite')).toBeNull();
  });
});

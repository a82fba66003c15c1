// @vitest-environment jsdom
// Le paquet de synchronisation dans la coquille, sur la source simulée : import depuis l'écran
// Équipe → conflit → boîte de résolution → choix, report, retour, reprise au démarrage.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Coquille, demanderRetour, type ProprietesCoquille } from '@/app/Coquille';
import { compteEssai, sourceFactice, type EtatFactice } from '@/app/essais/source-factice';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { Resultat } from '@/shared/resultat';

const MODULE = modulesAtelier()[0]!;
const CHAMP = MODULE.champs[0]!;
const ID = 'fiche-0123456789abcdef';

const fiche = (version: number, valeur: string, op = 'op-a') => ({
  id: ID,
  op_uuid: op,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: `2026-01-0${version}T00:00:00.000Z`,
  version_enregistrement: version,
  est_exemple: false,
  est_formation: false,
  [CHAMP.cle]: valeur,
});

const paquet = (...fiches: Record<string, unknown>[]) =>
  JSON.stringify({ version_format: 1, appareil_emetteur: 'autre', genere_le: '2026-03-01T00:00:00.000Z', tables: { [MODULE.table]: fiches }, tombstones: [] });

function monter(initial: Partial<EtatFactice> = {}) {
  const patron = compteEssai('p1', 'patron');
  const { source, etat, magasin } = sourceFactice({ comptes: [patron], session: { compte: patron, verrouille: false, raison: '' }, ...initial });
  magasin.tables.set(MODULE.table, [fiche(3, 'Ici')]);
  const proprietes: ProprietesCoquille = {
    source,
    compte: patron,
    structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
    definirStructure: vi.fn(),
    compteurs: null,
    rafraichirCompteurs: vi.fn(async () => {}),
    theme: 'clair',
    basculerTheme: vi.fn(),
    telephone: false,
    largeur: 1280,
    reglagesFormulaire: { hauteurChampPx: 44, espacementLibellePx: 8 },
    definirReglagesFormulaire: vi.fn(),
    verrouiller: vi.fn(),
  };
  render(<Coquille {...proprietes} />);
  return { source, etat, magasin, proprietes };
}

function choisirFichier(texte: string) {
  const champ = screen.getByTestId<HTMLInputElement>('input-importer-paquet-sync');
  fireEvent.change(champ, { target: { files: [new File([texte], 'sync-ztr-1.json', { type: 'application/json' })] } });
}

const boite = () => screen.queryByRole('dialog', { name: 'Résolution de conflit de synchronisation' });

const conflitEssai = (id: string): ConflitSync => ({ table: MODULE.table, id, local: fiche(2, 'A'), distant: fiche(2, 'B'), source: 'wifi' });

beforeEach(() => {
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(cleanup);

describe('paquet de synchronisation et conflits', () => {
  it('import → conflit → boîte → « Garder ma version locale » → message, fiche en version 4', async () => {
    const { source, etat, magasin, proprietes } = monter();
    fireEvent.click(screen.getByTestId('nav-equipe'));
    const label = screen.getByTestId('label-importer-paquet-sync');
    expect(label.textContent).toBe('Importer paquet sync (.json)');
    expect(label.getAttribute('for')).toBe('input-importer-paquet-sync');
    expect(screen.getByTestId('input-importer-paquet-sync').getAttribute('accept')).toBe('application/json,.json');

    // Même version, autre contenu : un conflit ; modifie_le et op_uuid seuls différents n'en font pas.
    choisirFichier(paquet(fiche(3, 'Là-bas', 'op-b')));
    expect(await screen.findByTestId('message-equipe')).toHaveProperty(
      'textContent',
      'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.',
    );
    expect(screen.getByTestId<HTMLInputElement>('input-importer-paquet-sync').value).toBe('');
    expect(proprietes.rafraichirCompteurs).toHaveBeenCalled();

    const dialogue = boite()!;
    expect(dialogue.getAttribute('data-testid')).toBe('modal-conflits-sync');
    expect(within(dialogue).getByRole('heading').textContent).toBe('Conflit de synchronisation (1 restant)');
    // La fiche est nommée par son code (celui de la version distante).
    expect(dialogue.textContent).toContain(`Module : ${MODULE.nom} · Fiche Là-bas ·`);
    expect(within(dialogue).getByTestId('badge-conflit-sync').textContent).toBe('Conflit paquet local (.json)');
    const entetes = within(dialogue).getAllByRole('columnheader').map((c) => c.textContent);
    expect(entetes).toEqual(['Champ', 'Ma version locale (v3)', 'Version distante / Maître (v3)']);
    const lignes = within(dialogue).getAllByRole('row').slice(1);
    expect(lignes.map((l) => [...l.children].map((c) => c.textContent))).toEqual([[CHAMP.libelle, 'Ici', 'Là-bas']]);
    expect(lignes[0]!.className).toBe('ligne-conflit-differe');

    // Pendant l'application du choix, les deux boutons sont désactivés.
    let terminer: (r: Resultat<IssueResolutionSync>) => void = () => {};
    const reel = source.resoudreConflitSync.getMockImplementation()!;
    source.resoudreConflitSync.mockImplementationOnce(async (...args) => {
      const r = await reel(...args);
      return new Promise((ok) => (terminer = () => ok(r)));
    });
    fireEvent.click(within(dialogue).getByTestId('conflit-garder-local'));
    await waitFor(() => expect(screen.getByTestId<HTMLButtonElement>('conflit-prendre-distant').disabled).toBe(true));
    expect(screen.getByTestId<HTMLButtonElement>('conflit-garder-local').disabled).toBe(true);
    await act(async () => terminer({ ok: false, message: 'inutilisé' }));

    expect(source.resoudreConflitSync).toHaveBeenCalledWith(MODULE.table, ID, 'local');
    await waitFor(() => expect(boite()).toBeNull());
    expect(screen.getByTestId('message-equipe').textContent).toBe(`Conflit résolu sur ${ID.slice(0, 10)} (version locale conservée).`);
    expect(magasin.tables.get(MODULE.table)).toEqual([expect.objectContaining({ [CHAMP.cle]: 'Ici', version_enregistrement: 4 })]);
    expect(etat.conflitsSync).toEqual([]);
  });

  it('« Prendre la version distante » applique la version reçue', async () => {
    const { magasin } = monter();
    fireEvent.click(screen.getByTestId('nav-equipe'));
    choisirFichier(paquet(fiche(3, 'Là-bas', 'op-b')));
    fireEvent.click(await screen.findByTestId('conflit-prendre-distant'));
    await waitFor(() => expect(boite()).toBeNull());
    expect(screen.getByTestId('message-equipe').textContent).toBe(`Conflit résolu sur ${ID.slice(0, 10)} (version distante appliquée).`);
    expect(magasin.tables.get(MODULE.table)).toEqual([expect.objectContaining({ [CHAMP.cle]: 'Là-bas', version_enregistrement: 4 })]);
  });

  it.each([
    ['pas du JSON', '{ tables: ['],
    ['version de format inconnue', JSON.stringify({ version_format: 2, tables: {} })],
  ])('paquet refusé (%s) : message, aucune boîte, rien d’écrit', async (_cas, texte) => {
    const { magasin } = monter();
    fireEvent.click(screen.getByTestId('nav-equipe'));
    choisirFichier(texte);
    expect(await screen.findByTestId('message-equipe')).toHaveProperty('textContent', 'Fichier de synchronisation invalide.');
    expect(boite()).toBeNull();
    expect(magasin.tables.get(MODULE.table)).toEqual([fiche(3, 'Ici')]);
  });

  it('l’export annonce le fichier écrit ; importer son propre paquet ne change rien', async () => {
    const { etat } = monter();
    fireEvent.click(screen.getByTestId('nav-equipe'));
    fireEvent.click(screen.getByTestId('btn-exporter-paquet-sync'));
    // Le fichier est noté par la source dès l'appel : c'est le message montré qu'on attend.
    await screen.findByText(/^Paquet de synchronisation exporté/);
    const [chemin, texte] = [...etat.paquetsSync][0]!;
    expect(screen.getByTestId('message-equipe').textContent).toBe(
      `Paquet de synchronisation exporté (incluant 0 suppression(s)). Fichier enregistré dans : ${chemin}`,
    );
    choisirFichier(texte);
    await waitFor(() =>
      expect(screen.getByTestId('message-equipe').textContent).toBe(
        'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
      ),
    );
    expect(boite()).toBeNull();
  });

  it('les conflits gardés sont relus au démarrage ; « Reporter » les garde, le dit, et l’écran Équipe rouvre la boîte', async () => {
    const { source, etat } = monter({ conflitsSync: [conflitEssai('a'), conflitEssai('b'), conflitEssai('c')] });
    const dialogue = await screen.findByTestId('modal-conflits-sync');
    expect(within(dialogue).getByRole('heading').textContent).toBe('Conflit de synchronisation (3 restants)');
    expect(within(dialogue).getByTestId('badge-conflit-sync').textContent).toBe('Conflit Wi-Fi (HTTP 409)');
    // La fiche envoyée porte la version suivante : la locale se lit sur sa base.
    expect(within(dialogue).getAllByRole('columnheader').map((c) => c.textContent)).toEqual(['Champ', 'Ma version locale (v1)', 'Version distante / Maître (v2)']);
    fireEvent.click(screen.getByTestId('nav-equipe'));
    fireEvent.click(within(boite()!).getByRole('button', { name: 'Reporter' }));
    expect(boite()).toBeNull();
    expect(source.reporterConflitsSync).not.toHaveBeenCalled();
    expect(etat.conflitsSync).toHaveLength(3);
    expect(screen.getByTestId('message-equipe').textContent).toBe("Conflits reportés : 3 conflits restent en attente, à résoudre depuis l'écran Équipe.");
    expect(screen.getByTestId('conflits-en-attente').textContent).toContain('3 conflits de synchronisation en attente.');
    fireEvent.click(screen.getByTestId('btn-rouvrir-conflits'));
    expect(within(boite()!).getByRole('heading').textContent).toBe('Conflit de synchronisation (3 restants)');
    expect(screen.queryByTestId('conflits-en-attente')).toBeNull();
  });

  it('le retour de la coquille ferme la boîte sans rien perdre, sans quitter l’écran', async () => {
    const { source, etat } = monter({ conflitsSync: [conflitEssai('a')] });
    fireEvent.click(screen.getByTestId('nav-equipe'));
    await screen.findByTestId('modal-conflits-sync');
    act(() => demanderRetour());
    expect(boite()).toBeNull();
    expect(screen.getByTestId('ecran-equipe')).toBeTruthy();
    expect(source.reporterConflitsSync).not.toHaveBeenCalled();
    expect(etat.conflitsSync).toHaveLength(1);
    expect(screen.getByTestId('conflits-en-attente').textContent).toContain('1 conflit de synchronisation en attente.');
  });

  it('une fiche qui a bougé depuis le conflit : rien d’écrit, la boîte montre le conflit neuf', async () => {
    const { magasin } = monter();
    fireEvent.click(screen.getByTestId('nav-equipe'));
    choisirFichier(paquet(fiche(3, 'Là-bas', 'op-b')));
    await screen.findByTestId('modal-conflits-sync');
    magasin.tables.set(MODULE.table, [fiche(3, 'Changée entre-temps', 'op-c')]);
    fireEvent.click(screen.getByTestId('conflit-garder-local'));
    await waitFor(() =>
      expect(screen.getByTestId('message-equipe').textContent).toBe('Cette fiche a changé depuis le conflit : comparez de nouveau les deux versions.'),
    );
    const lignes = within(boite()!).getAllByRole('row').slice(1);
    expect([...lignes[0]!.children].map((c) => c.textContent)).toEqual([CHAMP.libelle, 'Changée entre-temps', 'Là-bas']);
    expect(magasin.tables.get(MODULE.table)).toEqual([fiche(3, 'Changée entre-temps', 'op-c')]);
  });
});

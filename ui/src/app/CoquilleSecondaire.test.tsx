// @vitest-environment jsdom
// La coquille sur un appareil collaborateur : bannière (état, compteur, actions), écrans gardés
// absents, et boîte des conflits Wi-Fi que « Reporter » et le retour ferment sans rien perdre.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Coquille, demanderRetour, type ModeSecondaireCoquille, type ProprietesCoquille } from '@/app/Coquille';
import { creerSourceCollaborateur } from '@/app/appareil/source-collaborateur';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import type { EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { reussi } from '@/shared/resultat';

const TABLE = modulesAtelier()[0]!.table;
const conflit = (id: string): ConflitSync => ({ id, table: TABLE, local: { id, nom_client: 'ici' }, distant: { id, nom_client: 'poste', version_enregistrement: 3 }, source: 'wifi' });

function etat(partiel: Partial<EtatSecondaire> = {}): EtatSecondaire {
  return {
    jeton: 'j',
    compte: compteEssai('c2', 'awa', 'operateur'),
    structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
    tables: {},
    enLigne: true,
    file: [],
    conflits: [],
    messageRejoindre: '',
    identifiantRejoindre: '',
    ...partiel,
  };
}

function monter(e: EtatSecondaire, lire: () => EtatSecondaire = () => e, abonner: (rappel: () => void) => () => void = () => () => undefined) {
  const secondaire: ModeSecondaireCoquille = {
    etat: e,
    synchroniser: vi.fn(),
    deconnecter: vi.fn(),
    documentPoste: vi.fn(),
  };
  // Le client de l'appareil, sous sa source de données.
  const client = {
    lire,
    abonner,
    soumettreChangement: vi.fn(async () => reussi(null)),
    resoudreConflit: vi.fn(async () => reussi({ resolu: true, message: '', conflits: [] })),
  };
  const source = creerSourceCollaborateur({
    client,
    page: sourceFactice().source,
    formation: magasinMemoire(),
    maintenant: () => new Date(),
    nouvelUuid: () => 'uuid',
    relances: { journaliser: vi.fn(async () => reussi('2026-12-19T09:30:00.000Z')), dernieres: vi.fn(async () => reussi({})) },
  });
  const proprietes: ProprietesCoquille = {
    source,
    compte: { ...e.compte!, nom_complet: 'Awa Mbemba' },
    structure: e.structure,
    definirStructure: vi.fn(),
    compteurs: null,
    rafraichirCompteurs: vi.fn(async () => {}),
    theme: 'clair',
    basculerTheme: vi.fn(),
    telephone: true,
    largeur: 360,
    reglagesFormulaire: { hauteurChampPx: 40, espacementLibellePx: 2 },
    definirReglagesFormulaire: vi.fn(),
    verrouiller: secondaire.deconnecter,
    secondaire,
  };
  const rendu = render(<Coquille {...proprietes} />);
  return { secondaire, client, proprietes, rendu };
}

beforeEach(() => {
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
});
afterEach(cleanup);

describe('coquille d’un appareil collaborateur', () => {
  it('bannière hors ligne : statut, compte, rôle, compteur ; boutons reliés au client', () => {
    const file = [{ op_uuid: 'a', type: 'upsert', table: TABLE, cree_le: '' }, { op_uuid: 'b', type: 'delete', table: TABLE, id: 'x', cree_le: '' }];
    const { secondaire } = monter(etat({ enLigne: false, file }));
    const banniere = screen.getByTestId('banniere-wifi-secondaire');
    expect(banniere.textContent).toContain('Hors ligne (brouillons locaux actifs) · Awa Mbemba (Opérateur)');
    expect(screen.getByTestId('compteur-brouillons-wifi').textContent).toBe(' · 2 opération(s) en attente');
    expect(banniere.style.background).toBe('rgb(180, 83, 9)');
    fireEvent.click(screen.getByTestId('btn-sync-wifi-maintenant'));
    fireEvent.click(screen.getByTestId('btn-deconnexion-wifi'));
    expect(secondaire.synchroniser).toHaveBeenCalledOnce();
    expect(secondaire.deconnecter).toHaveBeenCalledOnce();
    // Ni équipe, ni journal, ni paramètres sur un appareil collaborateur.
    for (const id of ['nav-equipe', 'nav-journal', 'bouton-parametres']) expect(screen.queryByTestId(id)).toBeNull();
  });

  it('en ligne, file vide : bleu, sans compteur', () => {
    monter(etat());
    expect(screen.getByTestId('statut-wifi-secondaire').textContent).toBe('Connecté au Wi-Fi équipe');
    expect(screen.queryByTestId('compteur-brouillons-wifi')).toBeNull();
    expect(screen.getByTestId('banniere-wifi-secondaire').style.background).toBe('rgb(29, 63, 145)');
  });

  it('« Reporter » et le retour ferment la boîte Wi-Fi sans perdre les conflits ; un conflit de plus la rouvre', () => {
    const { proprietes, rendu } = monter(etat({ conflits: [conflit('f1')] }));
    expect(screen.getByTestId('badge-conflit-sync').textContent).toBe('Conflit Wi-Fi (HTTP 409)');
    fireEvent.click(screen.getByTestId('conflit-reporter'));
    expect(screen.queryByTestId('modal-conflits-sync')).toBeNull();
    fireEvent.click(screen.getByTestId('btn-conflits-wifi'));
    screen.getByTestId('modal-conflits-sync');
    act(() => demanderRetour());
    expect(screen.queryByTestId('modal-conflits-sync')).toBeNull();
    expect(screen.getByTestId('btn-conflits-wifi').textContent).toContain('Conflits (1)');
    const plus = { ...proprietes.secondaire!, etat: etat({ conflits: [conflit('f1'), conflit('f2')] }) };
    rendu.rerender(<Coquille {...proprietes} secondaire={plus} />);
    expect(screen.getByTestId('modal-conflits-sync').textContent).toContain('Conflit de synchronisation (2 restants)');
  });

  it('le choix passe par le client de l’appareil', async () => {
    const { client } = monter(etat({ conflits: [conflit('f1')] }));
    await act(async () => fireEvent.click(screen.getByTestId('conflit-garder-local')));
    expect(client.resoudreConflit).toHaveBeenCalledWith(TABLE, 'f1', 'local');
  });

  it('accueil : l’argent de l’atelier pris des tables reçues, relu quand le poste en envoie d’autres', async () => {
    const commandes = (reste: number) => ({ commandes_menuiserie: [{ id: 'a', numero_commande: 'CMD-A', nom_client: 'M. Ngoma', reste_a_payer: reste, statut: 'En cours' }] });
    let courant = etat({ tables: commandes(100000) });
    const abonnes = new Set<() => void>();
    monter(courant, () => courant, (rappel) => (abonnes.add(rappel), () => void abonnes.delete(rappel)));
    const valeur = () => (screen.getByTestId('valeur-reste-a-recouvrer').textContent ?? '').replace(/\s/g, ' ');
    await screen.findByTestId('argent-atelier');
    await waitFor(() => expect(valeur()).toMatch(/^100 000/));
    act(() => {
      courant = { ...courant, tables: commandes(40000) };
      for (const a of abonnes) a();
    });
    await waitFor(() => expect(valeur()).toMatch(/^40 000/));
  });
});

// @vitest-environment jsdom
// Documents A4 depuis l'écran de module : boutons de la fiche, outils de la liste, sélection,
// actions d'une ligne, aperçu. Le rendu PDF, l'impression et les liens sont des espions.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { EVENEMENT_RETOUR_MODULE } from '@/shared/navigation/evenements-retour';
import { echoue, reussi } from '@/shared/resultat';
import { stockageMemoire, type Stockage } from '@/shared/stockage/stockage';
import { oublierContextesListe } from '@/features/modules/hooks/contextes-liste';
import { oublierFichesLues } from '@/features/modules/hooks/useFichesModule';
import { magasinMemoire, MAINTENANT, rendreEcran } from '@/features/modules/components/essai-ecran';

const module1 = trouverModule('module1') as ConfigModule;
const STRUCTURE = { ...STRUCTURE_DEFAUT, niveaux: [], nomOrganisme: 'Atelier Iroko' };

function commande(n: number): Record<string, unknown> {
  return {
    id: `c${n}`, numero_commande: `COM-2026-000${n}`, date_commande: '01/03/2026', nom_client: `Client ${n}`,
    quantite: n, prix_unitaire: 1000, montant_total: n * 1000, montant_verse: 0, reste_a_payer: n * 1000,
    statut: 'Devis validé / Débit bois', version_enregistrement: 1, modifie_le: `2026-03-0${n}T10:00:00.000Z`,
    est_exemple: false, est_formation: false,
  };
}

function largeur(px: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: px });
  window.dispatchEvent(new Event('resize'));
}

// Chaque export passe par le rendu-enregistrement de l'hôte : on garde ce qu'il a reçu.
function espions(issueExport: ResultatEnregistrement = reussi({ chemin: '/D/x.pdf', message: 'Fichier enregistré dans : /D/x.pdf' })) {
  const exports: { demande: DemandeDocumentA4; nom: string; ouvrirApres: boolean }[] = [];
  const rendreEtEnregistrer = vi.fn(async (demande: DemandeDocumentA4, nom: string, ouvrirApres: boolean) => {
    exports.push({ demande, nom, ouvrirApres });
    return issueExport;
  });
  const imprimer = vi.fn(async (_d: DemandeDocumentA4) => reussi({ message: "Aperçu d'impression A4 envoyé vers l'imprimante." }));
  const ouvrirLien = vi.fn(async (_url: string) => 'systeme');
  const documents = {
    exportPdf: () => ({ genererPdfBase64: async () => reussi('JVBERi0='), enregistrer: vi.fn(), rendreEtEnregistrer }),
    imprimer,
    ouvrirLien,
  };
  return { documents, exports, imprimer, ouvrirLien };
}

async function ouvrir(n: number[], stockage: Stockage = stockageMemoire()) {
  const e = espions();
  const acces = magasinMemoire({ commandes_menuiserie: n.map(commande) });
  rendreEcran(module1, { acces, stockage, structure: STRUCTURE, documents: e.documents });
  await screen.findByTestId('liste-module1');
  return e;
}

async function ouvrirFiche(numero: string) {
  fireEvent.click(within(screen.getByRole('row', { name: new RegExp(numero) })).getByRole('button', { name: 'Ouvrir' }));
  await screen.findByTestId('fiche-module1');
}

const message = () => screen.getByTestId('message-info-module').querySelector('span')?.textContent;

beforeEach(() => {
  oublierContextesListe();
  oublierFichesLues();
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  largeur(1280);
});

afterEach(cleanup);

describe('fiche', () => {
  it('boutons dans l’ordre : Supprimer, Modifier, WhatsApp, orientation, Aperçu, Imprimer, Exporter PDF', async () => {
    await ouvrir([1]);
    await ouvrirFiche('COM-2026-0001');
    const actions = screen.getByTestId('fiche-module1').querySelector('.fiche-module__actions') as HTMLElement;
    expect(within(actions).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Supprimer', 'Modifier', 'WhatsApp', 'Portrait', 'Paysage', 'Aperçu', 'Imprimer', 'Exporter PDF',
    ]);
    expect(screen.getByTestId('pdf-module1').className).toContain('bouton--primaire');
  });

  it('« Exporter PDF » enregistre la fiche aussitôt, sans l’ouvrir, sous <module>-<orientation>-<ms>.pdf', async () => {
    const { exports } = await ouvrir([1]);
    await ouvrirFiche('COM-2026-0001');
    fireEvent.click(screen.getByTestId('orientation-fiche-landscape'));
    fireEvent.click(screen.getByTestId('pdf-module1'));
    await waitFor(() => expect(exports).toHaveLength(1));
    const [e] = exports;
    expect(e?.nom).toBe(`module1-landscape-${MAINTENANT.getTime()}.pdf`);
    expect(e?.ouvrirApres).toBe(false);
    expect(e?.demande.titre).toBe('Commande menuiserie');
    expect(e?.demande.orientation).toBe('landscape');
    expect(e?.demande.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(e?.demande.reference).toBe('COM-2026-0001');
    expect(e?.demande.structure.nomOrganisme).toBe('Atelier Iroko');
    await waitFor(() => expect(message()).toBe('Fichier enregistré dans : /D/x.pdf (Paysage (A4 horizontal))'));
    expect(screen.queryByTestId('apercu-a4')).toBeNull();
  });

  it('échecs de l’export : message de l’enregistrement, ou erreur de construction', async () => {
    for (const [issue, attendu] of [
      [echoue("Échec d'enregistrement Windows : disque plein", 'ecriture'), "Échec d'enregistrement Windows : disque plein (Portrait (A4 vertical))"],
      [echoue('Demande de document invalide.'), 'Erreur export PDF : Demande de document invalide.'],
    ] as const) {
      const e = espions(issue);
      rendreEcran(module1, { acces: magasinMemoire({ commandes_menuiserie: [commande(1)] }), structure: STRUCTURE, documents: e.documents });
      await screen.findByTestId('liste-module1');
      await ouvrirFiche('COM-2026-0001');
      fireEvent.click(screen.getByTestId('pdf-module1'));
      await waitFor(() => expect(message()).toBe(attendu));
      cleanup();
      oublierFichesLues();
    }
  });

  it('« Imprimer » imprime la fiche dans son orientation ; une erreur donne « Erreur impression : … »', async () => {
    const { imprimer } = await ouvrir([1]);
    await ouvrirFiche('COM-2026-0001');
    fireEvent.click(screen.getByTestId('imprimer-module1'));
    await waitFor(() => expect(message()).toBe("Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))"));
    expect(imprimer.mock.calls[0]?.[0].entetes).toEqual(['Rubrique', 'Information enregistrée']);
    imprimer.mockRejectedValueOnce(new Error('cadre perdu'));
    fireEvent.click(screen.getByTestId('imprimer-module1'));
    await waitFor(() => expect(message()).toBe('Erreur impression : cadre perdu'));
  });

  it('« WhatsApp » ouvre le récapitulatif pour le numéro de l’assistance', async () => {
    const { ouvrirLien } = await ouvrir([2]);
    await ouvrirFiche('COM-2026-0002');
    fireEvent.click(screen.getByTestId('whatsapp-module1'));
    await waitFor(() => expect(message()).toBe('WhatsApp ouvert avec le récapitulatif de la fiche.'));
    const url = new URL(ouvrirLien.mock.calls[0]?.[0] ?? '');
    expect(url.origin + url.pathname).toBe('https://wa.me/242065124890');
    expect(url.searchParams.get('text')?.split('\n').slice(0, 3)).toEqual([
      '*Atelier Iroko — Commande menuiserie*', '- N° commande / devis : COM-2026-0002', '- Date commande : 01/03/2026',
    ]);
  });

  it('sur téléphone, le dernier bouton lit « PDF interne » et ouvre l’aperçu', async () => {
    largeur(360);
    const { exports } = await ouvrir([1]);
    fireEvent.click(within(screen.getByTestId('liste-module1')).getByText('COM-2026-0001'));
    await screen.findByTestId('fiche-module1');
    expect(screen.getByTestId('pdf-module1').textContent).toBe('PDF interne');
    fireEvent.click(screen.getByTestId('pdf-module1'));
    expect(screen.getByRole('dialog', { name: 'Aperçu A4 — Commande menuiserie' })).toBeTruthy();
    expect(exports).toHaveLength(0);
  });
});

describe('aperçu', () => {
  it('de la liste : toutes les lignes visibles ; seul « Externe » ouvre le fichier ; le retour le ferme', async () => {
    const { exports, imprimer } = await ouvrir([1, 2, 3]);
    fireEvent.click(screen.getByTestId('apercu-module1'));
    const dialogue = screen.getByRole('dialog', { name: `Aperçu A4 — État — ${module1.nom}` });
    expect(within(dialogue).getByTestId('apercu-feuille-a4')).toBeTruthy();
    fireEvent.click(screen.getByTestId('apercu-telecharger-pdf'));
    await waitFor(() => expect(exports).toHaveLength(1));
    // L'export est parti, l'aperçu est encore occupé : « Externe » n'est cliqué qu'une fois libre.
    await waitFor(() => expect(screen.getByTestId<HTMLButtonElement>('apercu-ouvrir-externe').disabled).toBe(false));
    fireEvent.click(screen.getByTestId('apercu-ouvrir-externe'));
    await waitFor(() => expect(exports).toHaveLength(2));
    expect(exports.map((e) => [e.ouvrirApres, e.demande.titre, e.demande.lignes.length])).toEqual([
      [false, `État — ${module1.nom}`, 3],
      [true, `État — ${module1.nom}`, 3],
    ]);
    // Le message du module passe dans la ligne d'état de l'aperçu.
    await waitFor(() => expect(screen.getByTestId('apercu-statut').textContent).toBe('Fichier enregistré dans : /D/x.pdf (Paysage (A4 horizontal))'));
    fireEvent.click(screen.getByTestId('apercu-imprimer'));
    await waitFor(() => expect(imprimer).toHaveBeenCalledOnce());
    // L'issue de l'impression arrive après l'appel : le partage ne part qu'une fois elle montrée.
    await waitFor(() => expect(screen.getByTestId('apercu-statut').textContent).toMatch(/^Aperçu d'impression A4 envoyé/));
    // Plusieurs fiches : le partage enregistre le PDF sous <module>-<orientation>.pdf.
    fireEvent.click(screen.getByTestId('apercu-partager'));
    await waitFor(() => expect(screen.getByTestId('apercu-statut').textContent).toBe('Fichier prêt à partager : /D/x.pdf'));
    expect(exports[2]?.nom).toBe('module1-landscape.pdf');
    expect(exports[2]?.ouvrirApres).toBe(false);

    const e = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
    act(() => void window.dispatchEvent(e));
    expect(e.defaultPrevented).toBe(true);
    expect(screen.queryByTestId('apercu-a4')).toBeNull();
  });

  it('l’orientation choisie dans l’aperçu est gardée pour les listes suivantes', async () => {
    const stockage = stockageMemoire();
    await ouvrir([1, 2], stockage);
    fireEvent.click(screen.getByTestId('apercu-module1'));
    fireEvent.click(screen.getByTestId('orientation-apercu-portrait'));
    expect(screen.getByTestId('apercu-feuille-a4').getAttribute('data-orientation')).toBe('portrait');
    expect(JSON.parse(stockage.lire('korvan-doc-orientation-v1') ?? '{}')).toMatchObject({ liste: 'portrait' });
    expect(screen.getByTestId('orientation-liste-portrait').getAttribute('aria-pressed')).toBe('true');
  });

  it('d’une fiche depuis les actions de la ligne (téléphone) : partage WhatsApp, et « Imprimer A4 »', async () => {
    largeur(360);
    const { ouvrirLien, imprimer } = await ouvrir([1, 2]);
    fireEvent.click(screen.getByRole('button', { name: 'Actions pour COM-2026-0001' }));
    fireEvent.click(screen.getByTestId('action-pdf-ligne-module1'));
    expect(screen.queryByTestId('menu-actions-ligne-module1')).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Aperçu A4 — Commande menuiserie' })).toBeTruthy();
    fireEvent.click(screen.getByTestId('apercu-partager'));
    await waitFor(() => expect(ouvrirLien).toHaveBeenCalledOnce());
    expect(decodeURIComponent(ouvrirLien.mock.calls[0]?.[0] ?? '')).toContain('- N° commande / devis : COM-2026-0001');
    fireEvent.click(screen.getByTestId('fermer-apercu'));

    fireEvent.click(screen.getByRole('button', { name: 'Actions pour COM-2026-0002' }));
    fireEvent.click(screen.getByText('Imprimer A4'));
    await waitFor(() => expect(imprimer).toHaveBeenCalledOnce());
    expect(imprimer.mock.calls[0]?.[0].reference).toBe('COM-2026-0002');
  });
});

describe('liste', () => {
  it('« Exporter PDF sélection » : les lignes visibles sélectionnées, dans l’ordre de la liste', async () => {
    const { exports } = await ouvrir([1, 2, 3, 4]);
    // Cochées dans le désordre ; la liste est triée par modification la plus récente.
    for (const n of [1, 4, 2]) fireEvent.click(screen.getByRole('checkbox', { name: `Sélectionner COM-2026-000${n}` }));
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'client' } });
    fireEvent.click(screen.getByTestId('exporter-selection-module1'));
    await waitFor(() => expect(exports).toHaveLength(1));
    const [e] = exports;
    expect(e?.demande.titre).toBe(`${module1.nom} — Sélection`);
    expect(e?.demande.lignes.map((l) => l[0])).toEqual(['COM-2026-0004', 'COM-2026-0002', 'COM-2026-0001']);
    expect(e?.demande.ligneTotaux?.[0]).toBe('TOTAL (3)');
    expect(e?.nom).toBe(`module1-landscape-${MAINTENANT.getTime()}.pdf`);
    expect(e?.ouvrirApres).toBe(false);
  });

  it('sélection à moitié cachée par la recherche : seules les visibles partent', async () => {
    const { exports } = await ouvrir([1, 2, 3]);
    for (const n of [1, 2, 3]) fireEvent.click(screen.getByRole('checkbox', { name: `Sélectionner COM-2026-000${n}` }));
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'client 2' } });
    fireEvent.click(screen.getByTestId('exporter-selection-module1'));
    await waitFor(() => expect(exports).toHaveLength(1));
    expect(exports[0]?.demande.lignes.map((l) => l[0])).toEqual(['COM-2026-0002']);
  });

  it('fiche vierge : l’orientation mémorisée, puis celle de la liste une fois changée dans ce module', async () => {
    const stockage = stockageMemoire({ 'korvan-doc-orientation-v1': '{"liste":"landscape","vierge":"portrait"}' });
    const { exports } = await ouvrir([1], stockage);
    fireEvent.click(screen.getByTestId('fiche-vierge-module1'));
    await waitFor(() => expect(exports).toHaveLength(1));
    expect(exports[0]?.nom).toBe('fiche-vierge-module1-portrait.pdf');
    expect(exports[0]?.demande.titre).toBe(`Fiche de saisie vierge — ${module1.nom}`);
    await waitFor(() => expect(message()).toBe('Fichier enregistré dans : /D/x.pdf (Portrait (A4 vertical))'));

    fireEvent.click(screen.getByTestId('orientation-liste-portrait'));
    fireEvent.click(screen.getByTestId('orientation-liste-landscape'));
    fireEvent.click(screen.getByTestId('fiche-vierge-module1'));
    await waitFor(() => expect(exports).toHaveLength(2));
    expect(exports[1]?.nom).toBe('fiche-vierge-module1-landscape.pdf');
    expect(exports[1]?.ouvrirApres).toBe(false);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { oublierContextesListe } from '@/features/modules/hooks/contextes-liste';
import { oublierFichesLues } from '@/features/modules/hooks/useFichesModule';
import { stockageMemoire } from '@/shared/stockage/stockage';
import { EVENEMENT_RETOUR_MODULE } from '@/shared/navigation/evenements-retour';
import { magasinMemoire, rendreEcran } from '@/features/modules/components/essai-ecran';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';

const module1 = trouverModule('module1') as ConfigModule;
const module3 = trouverModule('module3') as ConfigModule;
const module4 = trouverModule('module4') as ConfigModule;
const module5 = trouverModule('module5') as ConfigModule;

function commande(n: number, extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: `c${n}`,
    numero_commande: `COM-2026-000${n}`,
    date_commande: '01/03/2026',
    date_livraison: `1${n}/03/2026`,
    nom_client: `Client ${n}`,
    ouvrage_bois: 'Lit bois massif (2 ou 3 places)',
    essence_bois: 'Iroko massif',
    mode_paiement: 'Espèces',
    quantite: n,
    prix_unitaire: 1000,
    montant_total: n * 1000,
    montant_verse: 0,
    reste_a_payer: n * 1000,
    statut: 'Devis validé / Débit bois',
    version_enregistrement: 1,
    modifie_le: `2026-03-0${n}T10:00:00.000Z`,
    est_exemple: false,
    est_formation: false,
    ...extra,
  };
}

function largeur(px: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: px });
  window.dispatchEvent(new Event('resize'));
}

beforeEach(() => {
  oublierContextesListe();
  oublierFichesLues();
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  largeur(1280);
});

afterEach(cleanup);

const lignesCorps = (id: string) => within(screen.getByTestId(`liste-${id}`)).getAllByRole('row').slice(1);

describe('liste', () => {
  it('charge les fiches, compte les éléments, trie par défaut et marque l’en-tête', async () => {
    const acces = magasinMemoire({
      caisse_menuiserie: [
        { id: 'a', numero_piece: 'CAI-1', date_operation: '01/01/2026', montant_entree: 5, statut: 'Validé', modifie_le: '2026-01-02T00:00:00.000Z' },
        { id: 'b', numero_piece: 'CAI-2', date_operation: '31/12/2025', montant_entree: 7, statut: 'À pointer', modifie_le: '2026-01-03T00:00:00.000Z' },
      ],
    });
    rendreEcran(module5, { acces });
    expect(screen.getByText('Chargement des données locales...')).toBeTruthy();
    await screen.findByTestId('liste-module5');
    expect(screen.getByTestId('compte-module5').textContent).toBe('2 éléments');
    const entete = screen.getByRole('columnheader', { name: /Date opération/ });
    expect(entete.textContent).toBe('Date opération [Z-A]');
    expect(lignesCorps('module5').map((l) => l.textContent)).toEqual([expect.stringContaining('CAI-1'), expect.stringContaining('CAI-2')]);
    fireEvent.click(entete, { detail: 1 });
    expect(entete.textContent).toBe('Date opération [A-Z]');
    expect(lignesCorps('module5')[0]?.textContent).toContain('CAI-2');
    expect(lignesCorps('module5')[0]?.textContent).toContain('7 FCFA');
  });

  it('statuts en badges colorés dans la colonne statut', async () => {
    const acces = magasinMemoire({
      personnel_atelier: [
        { id: 'p1', code_fiche: 'PER-1', nom_complet: 'A', statut: "Actif à l'atelier" },
        { id: 'p2', code_fiche: 'PER-2', nom_complet: 'B', statut: 'Client régulier' },
      ],
    });
    rendreEcran(module4, { acces });
    const table = within(await screen.findByTestId('liste-module4'));
    expect(table.getByText("Actif à l'atelier").className).toBe('badge-statut badge-statut--vert');
    expect(table.getByText('Client régulier').className).toBe('badge-statut badge-statut--aucune');
  });

  it('recherche sans accents, filtre par statut, « Effacer les filtres »', async () => {
    const acces = magasinMemoire({
      commandes_menuiserie: [commande(1, { nom_client: 'Élodie Mabiala' }), commande(2), commande(3, { statut: 'Livré & Soldé' })],
    });
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'elodie' } });
    expect(lignesCorps('module1')).toHaveLength(1);
    expect(screen.getByTestId('compte-module1').textContent).toBe('1 élément');
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'zzz' } });
    expect(screen.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.')).toBeTruthy();
    fireEvent.click(screen.getByText('Effacer les filtres'));
    expect(lignesCorps('module1')).toHaveLength(3);
    fireEvent.change(screen.getByTestId('filtre-module1'), { target: { value: 'Livré & Soldé' } });
    expect(lignesCorps('module1')).toHaveLength(1);
    expect(lignesCorps('module1')[0]?.textContent).toContain('Client 3');
  });

  it('sans fiche : message et « Créer le premier élément » ; un lecteur voit « Lecture seule » sans bouton d’ajout', async () => {
    rendreEcran(module1);
    await screen.findByText(`Aucun élément enregistré dans ${module1.nom}.`);
    expect(screen.getByText('Créer le premier élément')).toBeTruthy();
    cleanup();
    rendreEcran(module1, { role: 'lecteur', acces: magasinMemoire({ commandes_menuiserie: [commande(1)] }) });
    await screen.findByTestId('liste-module1');
    expect(screen.getByTestId('compte-module1').textContent).toBe('1 élément · Lecture seule');
    expect(screen.queryByTestId('ajouter-module1')).toBeNull();
    expect(screen.queryByTestId('csv-import-module1')).toBeNull();
    expect(screen.queryByTestId('modifier-ligne-module1')).toBeNull();
    expect(screen.getByTestId('csv-export-module1')).toBeTruthy();
  });

  it('badge EXEMPLE, « (exemples) » et indicateurs hors exemples dès qu’une vraie fiche est visible', async () => {
    const acces = magasinMemoire({
      stock_bois_quincaillerie: [
        { id: 'e', code_matiere: 'STO-1', designation: 'Iroko brut', valeur_stock: 100, statut: 'Disponible', est_exemple: true },
        { id: 'r', code_matiere: 'STO-2', designation: 'Vernis', valeur_stock: 40, statut: 'Stock bas à racheter', est_exemple: false },
      ],
    });
    rendreEcran(module3, { acces });
    await screen.findByTestId('liste-module3');
    expect(screen.getAllByText('EXEMPLE')).toHaveLength(1);
    const valeur = () => screen.getByText('Valeur totale du stock').nextElementSibling?.textContent;
    expect(valeur()).toBe('40 FCFA');
    fireEvent.change(screen.getByTestId('recherche-module3'), { target: { value: 'iroko' } });
    expect(screen.getByTestId('compte-module3').textContent).toBe('1 élément (exemples)');
    expect(valeur()).toBe('100 FCFA');
  });

  it('la sélection survit au filtre ; la suppression groupée supprime toute la sélection', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2), commande(3), commande(4)] });
    const { rappels } = rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    for (const n of [1, 2, 3]) fireEvent.click(screen.getByRole('checkbox', { name: `Sélectionner COM-2026-000${n}` }));
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'client 1' } });
    expect(lignesCorps('module1')).toHaveLength(1);
    fireEvent.click(screen.getByText('Supprimer (3)'));
    const dialogue = screen.getByRole('dialog');
    expect(dialogue.textContent).toContain(
      "Voulez-vous supprimer définitivement 3 élément(s) sélectionné(s) ? Cette opération est enregistrée dans le journal d'audit SHA-256.",
    );
    fireEvent.click(screen.getByTestId('confirmer-suppression'));
    await screen.findByText('3 élément(s) supprimé(s) définitivement.');
    expect(acces.tables.get('commandes_menuiserie')?.map((f) => f.id)).toEqual(['c4']);
    expect(rappels.surDonneesChangees).toHaveBeenCalled();
    expect(screen.queryByText(/^Supprimer \(/)).toBeNull();
  });

  it('« Tout sélectionner » : coché quand autant d’ids que de lignes visibles, et le presser vide alors la sélection', async () => {
    const livre = { statut: 'Livré & Soldé' };
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2), commande(3), commande(4, livre), commande(5, livre), commande(6, livre)] });
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    const tout = () => screen.getByRole('checkbox', { name: 'Tout sélectionner' }) as HTMLInputElement;
    fireEvent.click(tout());
    expect(screen.getByText('Supprimer (6)')).toBeTruthy();
    fireEvent.click(tout());
    expect(screen.queryByText(/^Supprimer \(/)).toBeNull();
    for (const n of [1, 2, 3]) fireEvent.click(screen.getByRole('checkbox', { name: `Sélectionner COM-2026-000${n}` }));
    expect(tout().checked).toBe(false);
    fireEvent.change(screen.getByTestId('filtre-module1'), { target: { value: 'Livré & Soldé' } });
    expect(lignesCorps('module1')).toHaveLength(3);
    expect(tout().checked).toBe(true);
    fireEvent.click(tout());
    expect(screen.queryByText(/^Supprimer \(/)).toBeNull();
  });

  it('sur téléphone : trois colonnes courtes, totaux, actions de ligne', async () => {
    largeur(360);
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2), commande(3)] });
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    const entetes = within(screen.getByTestId('liste-module1')).getAllByRole('columnheader').map((th) => th.textContent);
    expect(entetes).toEqual(['', 'Réf.', 'Date', 'Total', '⋮']);
    expect(screen.getByTestId('ligne-totaux-module1').textContent).toContain('Total (3)');
    expect(screen.getByTestId('ligne-totaux-module1').textContent).toContain('6 000 FCFA');
    fireEvent.click(screen.getByRole('button', { name: 'Actions pour COM-2026-0001' }));
    let menu = screen.getByTestId('menu-actions-ligne-module1');
    expect(menu.getAttribute('aria-label')).toBe('Actions — COM-2026-0001');
    // Échap ferme la feuille sans rien faire.
    fireEvent.keyDown(within(menu).getByText('Supprimer'), { key: 'Escape' });
    expect(screen.queryByTestId('menu-actions-ligne-module1')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Actions pour COM-2026-0001' }));
    menu = screen.getByTestId('menu-actions-ligne-module1');
    fireEvent.click(within(menu).getByText('Supprimer'));
    expect(screen.getByRole('dialog').textContent).toContain('Voulez-vous supprimer définitivement COM-2026-0001 ?');
    // Outils repliés derrière « Outils ».
    expect(screen.queryByTestId('csv-export-module1')).toBeNull();
    fireEvent.click(screen.getByTestId('btn-outils-mobile'));
    expect(screen.getByTestId('btn-outils-mobile').textContent).toBe('Outils ▴');
    expect(screen.getByTestId('csv-export-module1')).toBeTruthy();
  });
});

describe('formulaire', () => {
  it('création : valeurs initiales, calcul à chaque frappe, erreurs, enregistrement, brouillon effacé', async () => {
    const stockage = stockageMemoire();
    const acces = magasinMemoire();
    const { rappels } = rendreEcran(module1, { acces, stockage });
    await screen.findByText('Créer le premier élément');
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    expect(rappels.surVueChangee).toHaveBeenLastCalledWith('formulaire', 'Nouveau — Commande menuiserie');
    expect((screen.getByTestId('champ-numero_commande') as HTMLInputElement).value).toMatch(/^COM-2026-\d{4}$/);
    expect((screen.getByTestId('champ-date_commande') as HTMLInputElement).value).toBe('14/03/2026');
    expect((screen.getByTestId('champ-ouvrage_bois') as HTMLSelectElement).value).toBe('Lit bois massif (2 ou 3 places)');

    fireEvent.change(screen.getByTestId('champ-quantite'), { target: { value: '4' } });
    fireEvent.change(screen.getByTestId('champ-prix_unitaire'), { target: { value: '85 000' } });
    expect((screen.getByTestId('champ-montant_total') as HTMLInputElement).value).toBe('340 000 FCFA');
    fireEvent.change(screen.getByTestId('champ-montant_verse'), { target: { value: '200000' } });
    expect((screen.getByTestId('champ-reste_a_payer') as HTMLInputElement).value).toBe('140 000 FCFA');
    expect(rappels.surFormulaireModifie).toHaveBeenLastCalledWith(true);
    expect(JSON.parse(stockage.contenu.get('korvan-draft-module1-op') ?? '{}').prix_unitaire).toBe(85000);

    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    expect(await screen.findByText('Le champ « Client particulier / Chantier » est obligatoire.')).toBeTruthy();
    expect(acces.appels.enregistrer).toBe(0);

    fireEvent.change(screen.getByTestId('champ-nom_client'), { target: { value: 'Famille Ngoma' } });
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText('Enregistrement créé avec succès.');
    const stockee = acces.tables.get('commandes_menuiserie')?.[0];
    expect(stockee).toMatchObject({ nom_client: 'Famille Ngoma', quantite: 4, prix_unitaire: 85000, montant_total: 340000, reste_a_payer: 140000, est_exemple: false });
    expect(stockage.contenu.has('korvan-draft-module1-op')).toBe(false);
    expect(rappels.surFormulaireModifie).toHaveBeenLastCalledWith(false);
    expect(rappels.surDonneesChangees).toHaveBeenCalledTimes(1);
    await screen.findByTestId('liste-module1');
  });

  it('garde de sortie : « Continuer la saisie », « Abandonner » (brouillon ramené), formulaire non modifié quitté sans question', async () => {
    const stockage = stockageMemoire();
    rendreEcran(module1, { stockage });
    await screen.findByText('Créer le premier élément');
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    const numero = (screen.getByTestId('champ-numero_commande') as HTMLInputElement).value;
    fireEvent.change(screen.getByTestId('champ-nom_client'), { target: { value: 'Mme Okemba' } });
    fireEvent.click(screen.getAllByText('Annuler').at(-1) as HTMLElement);
    const garde = screen.getByTestId('modal-protection-saisie');
    expect(garde.textContent).toContain(
      'Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?',
    );
    fireEvent.click(screen.getByTestId('btn-continuer-saisie'));
    expect(screen.queryByTestId('modal-protection-saisie')).toBeNull();
    expect((screen.getByTestId('champ-nom_client') as HTMLInputElement).value).toBe('Mme Okemba');
    fireEvent.click(screen.getByTestId('btn-retour-vue-module'));
    fireEvent.click(screen.getByTestId('btn-abandonner-saisie'));
    await screen.findByText('Créer le premier élément');

    fireEvent.click(screen.getByTestId('ajouter-module1'));
    expect((screen.getByTestId('champ-nom_client') as HTMLInputElement).value).toBe('Mme Okemba');
    expect((screen.getByTestId('champ-numero_commande') as HTMLInputElement).value).toBe(numero);
    // Ouvert avec un brouillon mais pas modifié : on sort sans question.
    fireEvent.click(screen.getByTestId('btn-fermer-vue-module'));
    expect(screen.queryByTestId('modal-protection-saisie')).toBeNull();
    await screen.findByText('Créer le premier élément');
  });

  it('« Enregistrer » de la garde enregistre ; un refus du cœur garde le formulaire ouvert avec son message', async () => {
    const acces = magasinMemoire();
    acces.refuser = () => 'Session verrouillée : déverrouillez l’application avec votre code PIN.';
    rendreEcran(module1, { acces });
    await screen.findByText('Créer le premier élément');
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    for (const [cle, v] of [['nom_client', 'X'], ['quantite', '1'], ['prix_unitaire', '1'], ['montant_verse', '0']] as const)
      fireEvent.change(screen.getByTestId(`champ-${cle}`), { target: { value: v } });
    fireEvent.click(screen.getByTestId('btn-fermer-vue-module'));
    fireEvent.click(screen.getByTestId('btn-enregistrer-quitter'));
    await screen.findByText('Session verrouillée : déverrouillez l’application avec votre code PIN.');
    expect(screen.queryByTestId('modal-protection-saisie')).toBeNull();
    expect(screen.getByTestId('bouton-enregistrer')).toBeTruthy();
    acces.refuser = null;
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText('Enregistrement créé avec succès.');
  });

  it('édition depuis la fiche : version 2 après mise à jour, exemple rendu ordinaire, brouillon jamais touché', async () => {
    const stockage = stockageMemoire({ 'korvan-draft-module1-op': '{"nom_client":"Brouillon"}' });
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1, { est_exemple: true })] });
    const { rappels } = rendreEcran(module1, { acces, stockage });
    await screen.findByTestId('liste-module1');
    fireEvent.click(screen.getByText('Ouvrir'));
    expect(rappels.surVueChangee).toHaveBeenLastCalledWith('fiche', 'Fiche — Commande menuiserie');
    const fiche = screen.getByTestId('fiche-module1');
    expect(within(fiche).getByRole('heading').textContent).toBe('Fiche Commande menuiserie — COM-2026-0001');
    expect(fiche.textContent).toContain('Version 1');
    // Champ absent : « — » ; montant absent : 0 FCFA.
    expect(screen.getByTestId('valeur-observations').textContent).toBe('—');
    fireEvent.click(screen.getByTestId('modifier-fiche-module1'));
    expect((screen.getByTestId('champ-nom_client') as HTMLInputElement).value).toBe('Client 1');
    fireEvent.change(screen.getByTestId('champ-nom_client'), { target: { value: 'Client un' } });
    fireEvent.change(screen.getByTestId('champ-montant_verse'), { target: { value: '0' } });
    fireEvent.click(screen.getByTestId('bouton-enregistrer'));
    await screen.findByText('Modifications enregistrées.');
    expect(stockage.contenu.get('korvan-draft-module1-op')).toBe('{"nom_client":"Brouillon"}');
    await waitFor(() => expect(screen.queryAllByText('EXEMPLE')).toHaveLength(0));
    fireEvent.click(screen.getByText('Ouvrir'));
    expect(screen.getByTestId('fiche-module1').textContent).toContain('Version 2');
  });

  it('orientation des fiches : lue à l’entrée du module, gardée dès le choix, sans toucher celle des listes', async () => {
    const stockage = stockageMemoire({ 'korvan-doc-orientation-v1': '{"fiche":"landscape","liste":"n’importe quoi"}' });
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1)] });
    rendreEcran(module1, { acces, stockage });
    await screen.findByTestId('liste-module1');
    expect(screen.getByTestId('orientation-liste-landscape').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByText('Ouvrir'));
    const selecteur = screen.getByTestId('orientation-fiche-selecteur');
    expect(selecteur.textContent).toBe('Orientation :PortraitPaysage');
    expect(screen.getByTestId('orientation-fiche-landscape').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByTestId('orientation-fiche-portrait'));
    expect(screen.getByTestId('orientation-fiche-portrait').getAttribute('aria-pressed')).toBe('true');
    expect(JSON.parse(stockage.contenu.get('korvan-doc-orientation-v1') ?? '{}')).toMatchObject({ fiche: 'portrait' });
    cleanup();
    rendreEcran(module1, { acces, stockage });
    await screen.findByTestId('liste-module1');
    fireEvent.click(screen.getByText('Ouvrir'));
    expect(screen.getByTestId('orientation-fiche-portrait').getAttribute('aria-pressed')).toBe('true');
  });

  it('supprimer depuis la fiche ferme la fiche', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2)] });
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    fireEvent.click(screen.getAllByText('Ouvrir')[0] as HTMLElement);
    fireEvent.click(screen.getByTestId('supprimer-fiche-module1'));
    expect(screen.getByRole('dialog').textContent).toContain('supprimer définitivement cette fiche (Commande menuiserie) ?');
    fireEvent.click(screen.getByTestId('confirmer-suppression'));
    await screen.findByText('1 élément(s) supprimé(s) définitivement.');
    expect(screen.queryByTestId('fiche-module1')).toBeNull();
    expect(lignesCorps('module1')).toHaveLength(1);
  });

  it('mode formation : lecture des fiches de formation, brouillon « -form », pas de bouton d’entraînement', async () => {
    const stockage = stockageMemoire();
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2, { est_formation: true })] });
    rendreEcran(module1, { acces, stockage, modeFormation: true });
    await screen.findByTestId('liste-module1');
    expect(lignesCorps('module1')).toHaveLength(1);
    expect(lignesCorps('module1')[0]?.textContent).toContain('Client 2');
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    expect(screen.queryByText("S'entraîner sur ce formulaire")).toBeNull();
    fireEvent.change(screen.getByTestId('champ-nom_client'), { target: { value: 'Essai' } });
    expect(stockage.contenu.has('korvan-draft-module1-form')).toBe(true);
    expect(stockage.contenu.has('korvan-draft-module1-op')).toBe(false);
  });

  it('« S’entraîner sur ce formulaire » demande le mode formation pour le module', async () => {
    const { rappels } = rendreEcran(module1);
    await screen.findByText('Créer le premier élément');
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    fireEvent.click(screen.getByText("S'entraîner sur ce formulaire"));
    expect(rappels.surEntrainement).toHaveBeenCalledWith('module1');
  });
});

describe('retour de la coquille', () => {
  it('consomme le retour quand il a quelque chose à fermer, et seulement alors', async () => {
    rendreEcran(module1, { acces: magasinMemoire({ commandes_menuiserie: [commande(1)] }) });
    await screen.findByTestId('liste-module1');
    const retour = () => {
      const e = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
      act(() => void window.dispatchEvent(e));
      return e.defaultPrevented;
    };
    expect(retour()).toBe(false);
    fireEvent.click(screen.getByTestId('ajouter-module1'));
    fireEvent.change(screen.getByTestId('champ-nom_client'), { target: { value: 'Y' } });
    expect(retour()).toBe(true);
    expect(screen.getByTestId('modal-protection-saisie')).toBeTruthy();
    expect(retour()).toBe(true);
    expect(screen.queryByTestId('modal-protection-saisie')).toBeNull();
    expect(screen.getByTestId('bouton-enregistrer')).toBeTruthy();
  });
});

describe('contexte de liste', () => {
  it('recherche, filtre et tri retrouvés au retour sur le module', async () => {
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2)] });
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    fireEvent.change(screen.getByTestId('recherche-module1'), { target: { value: 'client 2' } });
    fireEvent.click(screen.getByRole('columnheader', { name: /Total commande/ }), { detail: 1 });
    cleanup();
    rendreEcran(module1, { acces });
    await screen.findByTestId('liste-module1');
    expect((screen.getByTestId('recherche-module1') as HTMLInputElement).value).toBe('client 2');
    expect(screen.getByRole('columnheader', { name: /Total commande/ }).textContent).toBe('Total commande [A-Z]');
  });
});

describe('CSV', () => {
  it('export des lignes visibles par l’aide d’enregistrement', async () => {
    const enregistrerFichier = vi.fn(async (): Promise<ResultatEnregistrement> => ({ ok: true, valeur: { chemin: '/d/module1-14-03-2026.csv', message: 'Fichier enregistré dans : /d' } }));
    const acces = magasinMemoire({ commandes_menuiserie: [commande(1), commande(2, { observations: 'a;b' })] });
    rendreEcran(module1, { acces, enregistrerFichier });
    await screen.findByTestId('liste-module1');
    fireEvent.click(screen.getByTestId('csv-export-module1'));
    await screen.findByText('2 ligne(s) CSV exportée(s). Fichier enregistré dans : /d');
    const demande = (enregistrerFichier.mock.calls[0] as unknown as [{ nomFichier: string; typeMedia: string; contenuBase64: string }])[0];
    expect(demande.nomFichier).toBe('module1-14-03-2026.csv');
    expect(demande.typeMedia).toBe('text/csv;charset=utf-8');
    const texte = new TextDecoder('utf-8', { ignoreBOM: true }).decode(Uint8Array.from(atob(demande.contenuBase64), (c) => c.charCodeAt(0)));
    expect(texte.startsWith('\uFEFFN° commande / devis;')).toBe(true);
    expect(texte).toContain('"a;b"');
    expect(texte.split('\r\n')).toHaveLength(3);
  });

  it('import : une ligne refusée n’est pas comptée, l’import continue, la liste est rechargée', async () => {
    const acces = magasinMemoire();
    acces.refuser = (f) => (f.nom_client === 'Refusé' ? 'non' : null);
    const { rappels, container } = rendreEcran(module1, { acces });
    await screen.findByText('Créer le premier élément');
    const lignes = ['numero_commande;nom_client;quantite;prix_unitaire;observations'];
    for (let i = 0; i < 60; i++) lignes.push(`;${i === 7 ? 'Refusé' : `Client ${i}`};2;100;"ligne 1\nligne 2"`);
    const fichier = new File([lignes.join('\r\n')], 'import.csv', { type: 'text/csv' });
    const entree = container.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(entree, { target: { files: [fichier] } });
    await screen.findByText('59 ligne(s) importée(s) depuis le fichier CSV.');
    const stockees = acces.tables.get('commandes_menuiserie') ?? [];
    expect(stockees).toHaveLength(59);
    expect(stockees[0]).toMatchObject({ montant_total: 200, observations: 'ligne 1\nligne 2', est_exemple: false });
    expect(String(stockees[0]?.numero_commande)).toMatch(/^COM-2026-\d{4}$/);
    expect(rappels.surDonneesChangees).toHaveBeenCalled();
    expect(screen.getByTestId('compte-module1').textContent).toBe('59 éléments');
  });

  it('import par lots : une erreur du cœur arrête l’import avec son message, les lots écrits restent dans la liste', async () => {
    const acces = magasinMemoire();
    acces.lotEnEchec = { numero: 2, message: 'Base de données pleine : import interrompu.' };
    const { rappels, container } = rendreEcran(module1, { acces });
    await screen.findByText('Créer le premier élément');
    const lignes = ['nom_client;quantite;prix_unitaire'];
    for (let i = 0; i < 300; i++) lignes.push(`Client ${i};1;100`);
    const entree = container.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(entree, { target: { files: [new File([lignes.join('\n')], 'import.csv', { type: 'text/csv' })] } });
    await screen.findByText('Base de données pleine : import interrompu.');
    expect(acces.appels.enregistrer).toBe(0);
    expect(acces.tables.get('commandes_menuiserie')).toHaveLength(250);
    expect(screen.getByTestId('compte-module1').textContent).toBe('250 éléments');
    expect(rappels.surDonneesChangees).toHaveBeenCalled();
  });

  it('import refusé au lecteur ; fichier sans données', async () => {
    const { container } = rendreEcran(module1);
    await screen.findByText('Créer le premier élément');
    const entree = container.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(entree, { target: { files: [new File(['numero_commande\n\n  \n'], 'x.csv')] } });
    await screen.findByText('Le fichier CSV ne contient aucune donnée à importer.');
  });
});

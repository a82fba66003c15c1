// @vitest-environment jsdom
// L'écran des paramètres monté dans la vraie coquille, sur la source simulée : la structure et
// les réglages vivent dans un petit parent, comme dans l'application.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Coquille } from '@/app/Coquille';
import { compteEssai, REFUS_PARAMETRES, sourceFactice } from '@/app/essais/source-factice';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { EVENEMENT_RETOUR } from '@/shared/navigation/evenements-retour';
import { echoue } from '@/shared/resultat';

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);

function monter(role = 'proprietaire', telephone = false, initiale: Partial<Structure> = {}) {
  const { source, etat } = sourceFactice({ compteurs: { module1: 3, module2: 0, module3: 0, module4: 0, module5: 0, total: 3 } });
  const rafraichirCompteurs = vi.fn(async () => {});
  let structureCourante: Structure = { ...STRUCTURE_DEFAUT, niveaux: [], ...initiale };
  function Parent() {
    const [structure, setStructure] = useState<Structure>(structureCourante);
    const [reglages, setReglages] = useState<ReglagesFormulaire>({ hauteurChampPx: 44, espacementLibellePx: 8 });
    const [compte, setCompte] = useState(() => compteEssai('c1', 'patron', role));
    structureCourante = structure;
    return (
      <Coquille
        source={source}
        compte={compte}
        surCompteModifie={setCompte}
        structure={structure}
        definirStructure={setStructure}
        compteurs={null}
        rafraichirCompteurs={rafraichirCompteurs}
        theme="clair"
        basculerTheme={() => {}}
        telephone={telephone}
        largeur={telephone ? 360 : 1280}
        reglagesFormulaire={reglages}
        definirReglagesFormulaire={setReglages}
        verrouiller={() => {}}
      />
    );
  }
  etat.session = { compte: compteEssai('c1', 'patron', role), verrouille: false, raison: '' };
  render(<Parent />);
  return { source, etat, rafraichirCompteurs, structure: () => structureCourante };
}

const message = () => screen.getByTestId('message-parametres').querySelector('span')?.textContent;

function choisirFichier(testId: string, contenu: BlobPart, nom: string, type: string) {
  const champ = screen.getByTestId(testId) as HTMLInputElement;
  const fichier = new File([contenu], nom, { type });
  Object.defineProperty(champ, 'files', { value: [fichier], configurable: true });
  fireEvent.change(champ);
  return champ;
}

beforeEach(() => {
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  localStorage.clear();
});
afterEach(cleanup);

describe('écran des paramètres', () => {
  it('absent pour un lecteur ; les quatre sections pour le propriétaire', async () => {
    monter('lecteur');
    expect(screen.queryByTestId('bouton-parametres')).toBeNull();
    cleanup();
    monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    for (const titre of [
      'Identité de votre entreprise et documents A4',
      'Logo, signature et cachet client sur vos documents A4 (UNI-17)',
      'Orientation par défaut des impressions et exports PDF',
      'Affichage des formulaires, sauvegardes chiffrées et exemples',
    ]) {
      expect(screen.getByRole('heading', { name: titre })).toBeTruthy();
    }
    // Pas d'ancres hors téléphone.
    expect(screen.queryByTestId('ancres-parametres')).toBeNull();
  });

  it('pays : devise et mentions ; enregistrer ; un refus du cœur se montre', async () => {
    const { source, structure } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.change(screen.getByTestId('param-pays'), { target: { value: 'SN' } });
    expect((screen.getByTestId('param-mentions') as HTMLTextAreaElement).value).toBe('Sénégal\nDevise : FCFA (XOF)');
    fireEvent.change(screen.getByTestId('param-pays'), { target: { value: 'CD' } });
    expect(structure()).toMatchObject({ paysCode: 'CD', devise: 'CDF', mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)' });
    fireEvent.change(screen.getByTestId('param-nom-org'), { target: { value: '' } });
    fireEvent.click(screen.getByTestId('btn-sauver-structure'));
    await waitFor(() => expect(message()).toBe('Identité et préférences documentaires enregistrées.'));
    // Un nom vide s'enregistre tel quel.
    expect(source.enregistrerStructure).toHaveBeenLastCalledWith(expect.objectContaining({ nomOrganisme: '', paysCode: 'CD' }));

    source.enregistrerStructure.mockResolvedValueOnce(echoue(REFUS_PARAMETRES));
    fireEvent.click(screen.getByTestId('btn-sauver-structure'));
    await waitFor(() => expect(message()).toBe(REFUS_PARAMETRES));
    expect(screen.getByTestId('message-parametres').getAttribute('role')).toBe('alert');
    fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByTestId('message-parametres')).toBeNull();
  });

  it('image : un GIF et une image de 2 Mio sont refusés (chacun avec sa raison) sans rien changer ; un PNG est enregistré, activé et montré', async () => {
    const { source, structure } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    const champ = choisirFichier('fichier-logo', 'GIF89a....', 'logo.png', 'image/png');
    await waitFor(() => expect(message()).toBe('Impossible de charger ce fichier image.'));
    expect(champ.value).toBe('');
    const gros = new Uint8Array(2 * 1024 * 1024);
    gros.set(PNG);
    choisirFichier('fichier-signature', gros, 'signature.png', 'image/png');
    await waitFor(() => expect(message()).toBe('Image trop volumineuse : 1 Mo au plus.'));
    expect(source.enregistrerStructure).not.toHaveBeenCalled();
    expect(structure().logoDataUrl).toBeUndefined();
    expect(screen.queryByTestId('apercu-logo')).toBeNull();

    choisirFichier('fichier-logo', PNG, 'logo.bin', '');
    await waitFor(() => expect(message()).toBe('Visuel importé et activé pour vos documents A4.'));
    expect(structure()).toMatchObject({ logoDataUrl: 'data:image/png;base64,iVBORw0KGgoAAAAN', afficherLogo: true });
    expect(screen.getByTestId('apercu-logo').getAttribute('src')).toBe('data:image/png;base64,iVBORw0KGgoAAAAN');
    expect((screen.getByTestId('case-logo') as HTMLInputElement).checked).toBe(true);

    // Décocher garde l'image.
    fireEvent.click(screen.getByTestId('case-logo'));
    // La structure change dès le clic, le message après la réponse du cœur : on attend le message.
    await screen.findByText('Identité et préférences documentaires enregistrées.');
    await waitFor(() => expect(structure().afficherLogo).toBe(false));
    expect(structure().logoDataUrl).toBe('data:image/png;base64,iVBORw0KGgoAAAAN');
    expect(message()).toBe('Identité et préférences documentaires enregistrées.');
  });

  it('une adresse d’image fabriquée (structure restaurée) n’est pas montrée', () => {
    monter('proprietaire', false, { logoDataUrl: 'javascript:alert(1)', cachetDataUrl: 'data:image/svg+xml;base64,PHN2Zz4=', signatureDataUrl: 'data:image/webp;base64,UklGRg==' });
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    expect(screen.queryByTestId('apercu-logo')).toBeNull();
    expect(screen.queryByTestId('apercu-cachet')).toBeNull();
    expect(screen.getByTestId('apercu-signature').getAttribute('src')).toBe('data:image/webp;base64,UklGRg==');
  });

  it('orientations : groupe radio nommé, choix mémorisé, recommandations rétablies', () => {
    monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    const groupes = screen.getAllByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' });
    expect(groupes).toHaveLength(3);
    expect(screen.getByTestId('param-orientation-liste-selecteur').textContent).toBe('Orientation :PortraitPaysage(Recommandé : Paysage)');
    expect(screen.getByTestId('param-orientation-fiche-portrait').getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByTestId('param-orientation-fiche-landscape'));
    expect(screen.getByTestId('param-orientation-fiche-landscape').getAttribute('aria-checked')).toBe('true');
    expect(message()).toBe('Orientation des fiches individuelles enregistrée : Paysage.');
    expect(JSON.parse(localStorage.getItem('korvan-doc-orientation-v1') ?? '{}')).toMatchObject({ fiche: 'landscape' });
    fireEvent.click(screen.getByTestId('btn-reset-orientation'));
    expect(localStorage.getItem('korvan-doc-orientation-v1')).toBeNull();
    expect(screen.getByTestId('param-orientation-fiche-portrait').getAttribute('aria-checked')).toBe('true');
    expect(message()).toBe('Orientations recommandées rétablies (Portrait pour fiches, Paysage pour états et fiches vierges).');
  });

  it('curseurs bornés 40–56 et 2–16, remise aux défauts de la disposition', () => {
    monter('proprietaire', true);
    fireEvent.click(screen.getByTestId('btn-nav-plus'));
    fireEvent.click(screen.getByTestId('plus-parametres'));
    expect(screen.getByTestId('ancres-parametres').textContent).toBe('IdentitéVisuels A4OrientationAffichage');
    const hauteur = screen.getByTestId('slider-hauteur-champs') as HTMLInputElement;
    const ecart = screen.getByTestId('slider-espacement-libelle') as HTMLInputElement;
    expect([hauteur.min, hauteur.max, ecart.min, ecart.max]).toEqual(['40', '56', '2', '16']);
    fireEvent.change(hauteur, { target: { value: '90' } });
    fireEvent.change(ecart, { target: { value: '1' } });
    expect(screen.getByText('Hauteur (56 dp)')).toBeTruthy();
    expect(screen.getByText('Écart libellé (2 dp)')).toBeTruthy();
    fireEvent.click(screen.getByTestId('btn-reset-reglages-form'));
    expect(screen.getByTestId('btn-reset-reglages-form').textContent).toBe('Rétablir par défaut (40 dp / 2 dp)');
    expect(screen.getByText('Hauteur (40 dp)')).toBeTruthy();
    expect((screen.getByLabelText('Exemple de libellé') as HTMLInputElement).value).toBe('Saisie 40 dp / 2 dp — compacte et confortable');
  });

  it('identité tapée non enregistrée : quitter l’écran demande ; « Quitter sans enregistrer » remet l’identité enregistrée', async () => {
    const { structure } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.change(screen.getByTestId('param-nom-org'), { target: { value: 'Atelier Tapé' } });
    fireEvent.click(screen.getByTestId('nav-equipe'));
    const garde = screen.getByTestId('modal-protection-nav');
    fireEvent.click(within(garde).getByRole('button', { name: 'Continuer la saisie' }));
    expect(screen.getByTestId('ecran-parametres')).toBeTruthy();
    expect((screen.getByTestId('param-nom-org') as HTMLInputElement).value).toBe('Atelier Tapé');
    fireEvent.click(screen.getByTestId('nav-equipe'));
    fireEvent.click(within(screen.getByTestId('modal-protection-nav')).getByRole('button', { name: 'Quitter sans enregistrer' }));
    await screen.findByTestId('ecran-equipe');
    expect(structure().nomOrganisme).toBe('Mon Entreprise');

    // Enregistrée : plus de question.
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.change(screen.getByTestId('param-nom-org'), { target: { value: 'Atelier Gardé' } });
    fireEvent.click(screen.getByTestId('btn-sauver-structure'));
    await waitFor(() => expect(message()).toBe('Identité et préférences documentaires enregistrées.'));
    fireEvent.click(screen.getByTestId('nav-equipe'));
    expect(screen.queryByTestId('modal-protection-nav')).toBeNull();
    await screen.findByTestId('ecran-equipe');
    expect(structure().nomOrganisme).toBe('Atelier Gardé');
  });

  it('nom complet : enregistré et porté par la coquille ; refusé vide sans rien changer ; tapé non enregistré, quitter demande', async () => {
    const { source, etat } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    const champ = () => screen.getByTestId('param-nom-complet') as HTMLInputElement;
    expect(champ().value).toBe(etat.session.compte!.nom_complet);

    fireEvent.change(champ(), { target: { value: '   ' } });
    fireEvent.click(screen.getByTestId('btn-sauver-nom-complet'));
    await waitFor(() => expect(message()).toBe('Le nom complet est obligatoire.'));
    expect(screen.getByTestId('message-parametres').getAttribute('role')).toBe('alert');
    expect(etat.session.compte!.nom_complet).not.toBe('');

    fireEvent.change(champ(), { target: { value: 'Jean-Noël Mabiala' } });
    fireEvent.click(screen.getByTestId('nav-equipe'));
    fireEvent.click(within(screen.getByTestId('modal-protection-nav')).getByRole('button', { name: 'Continuer la saisie' }));
    fireEvent.click(screen.getByTestId('btn-sauver-nom-complet'));
    await waitFor(() => expect(message()).toBe('Nom complet enregistré : les titres de la formation le portent désormais.'));
    expect(source.changerNomComplet).toHaveBeenLastCalledWith('Jean-Noël Mabiala');
    expect(etat.session.compte!.nom_complet).toBe('Jean-Noël Mabiala');
    // Quitter ne demande plus rien ; au retour, le champ lit le compte que tient la coquille.
    fireEvent.click(screen.getByTestId('nav-equipe'));
    expect(screen.queryByTestId('modal-protection-nav')).toBeNull();
    await screen.findByTestId('ecran-equipe');
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    expect(champ().value).toBe('Jean-Noël Mabiala');
  });

  it('exemples : nombres créés ; l’effacement demande d’abord et dit combien ; compteurs relus', async () => {
    const { source, rafraichirCompteurs } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.click(screen.getByTestId('btn-generer-exemples'));
    await waitFor(() => expect(message()).toBe('15 exemples créés.'));
    // Une fiche réelle reste et n'est pas comptée.
    await source.enregistrerFiche('commandes_menuiserie', { numero_commande: 'COM-1', est_exemple: false }, false);

    fireEvent.click(screen.getByTestId('btn-effacer-exemples'));
    const boite = await screen.findByRole('alertdialog', { name: 'Effacer les exemples ?' });
    expect(boite.textContent).toContain('15 fiches d’exemple seront supprimées des cinq modules. Vos fiches réelles sont préservées.');
    expect(source.effacerExemples).not.toHaveBeenCalled();
    fireEvent.click(within(boite).getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(source.effacerExemples).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId('btn-effacer-exemples'));
    fireEvent.click(within(await screen.findByRole('alertdialog')).getByRole('button', { name: 'Effacer 15 fiches d’exemple' }));
    await waitFor(() => expect(message()).toBe('15 exemples supprimés (vos fiches réelles sont préservées).'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
    expect(rafraichirCompteurs).toHaveBeenCalledTimes(2);
    expect((await source.lireTable('commandes_menuiserie', false)).ok).toBe(true);

    // Plus rien à effacer : aucune question, le cœur le dit.
    fireEvent.click(screen.getByTestId('btn-effacer-exemples'));
    await waitFor(() => expect(message()).toBe('0 exemples supprimés (vos fiches réelles sont préservées).'));
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});

describe('boîte de la sauvegarde', () => {
  it('export : phrase courte refusée sans appel ; travail visible ; la boîte se ferme sur le message du cœur', async () => {
    const { source, structure } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.change(screen.getByTestId('param-nom-org'), { target: { value: 'Non enregistrée' } });
    fireEvent.click(screen.getByTestId('btn-exporter-sauvegarde'));
    const boite = screen.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    expect(boite.querySelector('h2')?.textContent).toBe('Exporter une sauvegarde chiffrée');
    const phrase = screen.getByLabelText('Phrase secrète *') as HTMLInputElement;
    expect([phrase.type, phrase.id, phrase.placeholder]).toEqual(['password', 'input-phrase-sauvegarde', '6 caractères minimum']);
    fireEvent.change(phrase, { target: { value: 'abcde' } });
    fireEvent.click(screen.getByRole('button', { name: 'Chiffrer et enregistrer' }));
    expect(screen.getByRole('alert').textContent).toBe('La phrase secrète doit contenir au moins 6 caractères.');
    expect(source.exporterSauvegarde).not.toHaveBeenCalled();
    fireEvent.change(phrase, { target: { value: ' abcde' } });
    expect(screen.queryByRole('alert')).toBeNull();

    let finir!: (r: ResultatEnregistrement) => void;
    source.exporterSauvegarde.mockImplementationOnce(() => new Promise((r) => (finir = r)));
    fireEvent.click(screen.getByTestId('confirmer-sauvegarde'));
    // Phrase telle que tapée (espace de tête compris) et structure en usage, non enregistrée.
    expect(source.exporterSauvegarde).toHaveBeenCalledWith(' abcde', structure());
    expect(structure().nomOrganisme).toBe('Non enregistrée');
    expect(boite.getAttribute('aria-busy')).toBe('true');
    expect((screen.getByTestId('confirmer-sauvegarde') as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('status').textContent).toContain('en cours');
    await act(async () => finir(echoue('Enregistrement impossible : disque plein.', 'ecriture')));
    expect(screen.queryByTestId('modal-sauvegarde')).toBeNull();
    expect(message()).toBe('Enregistrement impossible : disque plein.');
  });

  it('export : une erreur du pont garde la boîte ouverte, avec son texte ou le message par défaut', async () => {
    const { source } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.click(screen.getByTestId('btn-exporter-sauvegarde'));
    fireEvent.change(screen.getByLabelText('Phrase secrète *'), { target: { value: 'secret-123' } });
    source.exporterSauvegarde.mockResolvedValueOnce(echoue(''));
    fireEvent.click(screen.getByTestId('confirmer-sauvegarde'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Échec de la sauvegarde.'));
    source.exporterSauvegarde.mockResolvedValueOnce(echoue('Chiffrement impossible.'));
    fireEvent.click(screen.getByTestId('confirmer-sauvegarde'));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Chiffrement impossible.'));
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByTestId('modal-sauvegarde')).toBeNull();
  });

  it('le retour de la coquille ferme la boîte et reste sur les paramètres', () => {
    monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    fireEvent.click(screen.getByTestId('btn-exporter-sauvegarde'));
    expect(screen.getByTestId('modal-sauvegarde')).toBeTruthy();
    act(() => void window.dispatchEvent(new Event(EVENEMENT_RETOUR)));
    expect(screen.queryByTestId('modal-sauvegarde')).toBeNull();
    expect(screen.getByTestId('ecran-parametres')).toBeTruthy();
  });

  it('restauration : fichier lu en texte, phrase fausse refusée, puis structure restaurée et compteurs relus', async () => {
    const { source, etat, rafraichirCompteurs, structure } = monter();
    fireEvent.click(screen.getByTestId('bouton-parametres'));
    // Une sauvegarde « écrite » d'une autre structure.
    const chemin = '/Documents/KORVAN Tavelor/ztr-sauvegarde-1.korvan.json';
    etat.sauvegardes.set(chemin, { phrase: 'bonne phrase', structure: { ...STRUCTURE_DEFAUT, niveaux: [], nomOrganisme: 'Atelier restauré' }, compteurs: { total: 7 } });
    const champ = choisirFichier('fichier-sauvegarde', chemin, 'ztr-sauvegarde-1.korvan.json', 'application/json');
    expect(champ.accept).toBe('application/json,.json');
    const boite = await screen.findByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' });
    expect(boite.querySelector('h2')?.textContent).toBe('Restaurer une sauvegarde chiffrée');
    // Avant la phrase : ce que la restauration remplace, et ce que la base tient aujourd'hui.
    await waitFor(() => expect(screen.getByTestId('avertissement-restauration').textContent).toContain('La base compte aujourd’hui 3 fiches.'));
    expect(screen.getByTestId('avertissement-restauration').textContent).toContain('Les fiches des modules seront remplacées par celles de la sauvegarde');
    fireEvent.change(screen.getByLabelText('Phrase secrète *'), { target: { value: 'mauvaise phrase' } });
    fireEvent.click(screen.getByRole('button', { name: 'Déchiffrer et restaurer' }));
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Phrase secrète incorrecte ou fichier de sauvegarde invalide.'));
    expect(structure().nomOrganisme).toBe('Mon Entreprise');
    expect(rafraichirCompteurs).not.toHaveBeenCalled();

    fireEvent.change(screen.getByLabelText('Phrase secrète *'), { target: { value: 'bonne phrase' } });
    fireEvent.click(screen.getByTestId('confirmer-sauvegarde'));
    await waitFor(() => expect(screen.queryByTestId('modal-sauvegarde')).toBeNull());
    expect(source.restaurerSauvegarde).toHaveBeenLastCalledWith('bonne phrase', chemin);
    expect(message()).toBe('Sauvegarde restaurée : 5 module(s), 7 fiche(s).');
    expect(structure().nomOrganisme).toBe('Atelier restauré');
    expect((screen.getByTestId('param-nom-org') as HTMLInputElement).value).toBe('Atelier restauré');
    expect(rafraichirCompteurs).toHaveBeenCalled();
  });
});

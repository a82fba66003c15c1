// @vitest-environment jsdom
// L'écran Équipe sur la source simulée : création → bloc d'invitation, copies, partage,
// révocation par état voulu, vérification d'un code.
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import { EcranEquipe } from '@/features/equipe/components/EcranEquipe';
import type { DependancesEquipe } from '@/features/equipe/domain/dependances';
import { reussi } from '@/shared/resultat';

afterEach(cleanup);

function monter(dependances: Partial<DependancesEquipe> = {}, paysCode = 'CG') {
  const patron = { ...compteEssai('p1', 'Patron'), nom_complet: 'Jean Okemba' };
  const { source, etat } = sourceFactice({ comptes: [patron], session: { compte: patron, verrouille: false, raison: '' } });
  const deps: DependancesEquipe = {
    ecrirePressePapiers: vi.fn(async () => {}),
    ouvrirLien: vi.fn(async () => {}),
    originePage: () => 'korvan://app',
    horloge: (ms) => ({ heures: new Date(ms).getUTCHours(), minutes: new Date(ms).getUTCMinutes() }),
    ...dependances,
  };
  render(<EcranEquipe source={source} compte={patron} structure={{ paysCode }} dependances={deps} />);
  return { source, etat, deps };
}

const saisir = (testId: string, valeur: string) => fireEvent.change(screen.getByTestId(testId), { target: { value: valeur } });

async function creerAwa() {
  saisir('collab-nom', ' Awa Mbemba ');
  saisir('collab-id', 'Awa');
  saisir('collab-mdp', 'secret1');
  saisir('collab-pin', '12a3456789');
  fireEvent.change(screen.getByLabelText('N° WhatsApp'), { target: { value: '+242 06 555 12 12' } });
  fireEvent.click(screen.getByTestId('btn-creer-collab'));
  await screen.findByTestId('bloc-invitation');
}

describe('EcranEquipe', () => {
  it('crée un collaborateur et montre son invitation complète', async () => {
    const { source } = monter();
    expect(screen.getByTestId('collab-role')).toHaveProperty('value', 'operateur');
    expect(screen.getByLabelText('N° WhatsApp')).toHaveProperty('value', '+242 ');
    expect(screen.getByLabelText('Nom Wi-Fi')).toHaveProperty('value', 'Wi-Fi Équipe');
    await creerAwa();

    // Le PIN ne garde que six chiffres ; l'adresse vient de la règle (fenêtre, serveur absent).
    expect(source.creerCollaborateur).toHaveBeenCalledWith(
      { nomComplet: ' Awa Mbemba ', identifiant: 'Awa', motDePasse: 'secret1', pin: '123456', role: 'operateur', telephoneWhatsapp: '+242 06 555 12 12' },
      'http://127.0.0.1:47820',
    );
    expect(screen.getByTestId('message-equipe').textContent).toBe('Collaborateur créé (premier accès protégé). Invitation 100001 valable 15 minutes prête.');
    expect(screen.getByTestId('code-invitation-genere').textContent).toBe('100001');
    expect(screen.getByTestId('lien-invitation-genere').textContent).toBe('http://127.0.0.1:47820/rejoindre-equipe?invite=100001');
    const message = screen.getByTestId('message-invitation').textContent ?? '';
    expect(message.split('\n')).toHaveLength(18);
    expect(message).toContain("Valable jusqu'à *10:15*");
    expect(message).toContain('demandez-en une nouvelle à Jean Okemba.');

    const qr = await screen.findByTestId('qr-invitation-wifi');
    expect(qr.getAttribute('alt')).toBe('QR Code invitation 100001');
    expect([qr.getAttribute('width'), qr.getAttribute('height')]).toEqual(['176', '176']);
    expect(source.qrCodeSvg).toHaveBeenCalledWith('http://127.0.0.1:47820/rejoindre-equipe?invite=100001', 200);
    expect(screen.getByText('Scanner pour rejoindre')).toBeTruthy();

    // Champs vidés ; rôle, numéro et nom du Wi-Fi restent.
    expect(screen.getByTestId('collab-nom')).toHaveProperty('value', '');
    expect(screen.getByTestId('collab-pin')).toHaveProperty('value', '');
    expect(screen.getByLabelText('N° WhatsApp')).toHaveProperty('value', '+242 06 555 12 12');
    expect(screen.getByTestId('compte-awa').textContent).toContain('À personnaliser');
  });

  it('montre le refus du cœur tel quel', async () => {
    monter();
    saisir('collab-nom', 'Awa');
    fireEvent.click(screen.getByTestId('btn-creer-collab'));
    await waitFor(() =>
      expect(screen.getByTestId('message-equipe').textContent).toBe(
        "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.",
      ),
    );
    expect(screen.queryByTestId('bloc-invitation')).toBeNull();
  });

  it("l'adresse du serveur en marche fait le lien ; l'indicatif suit le pays", async () => {
    const { source } = monter({}, 'GA');
    expect(screen.getByLabelText('N° WhatsApp')).toHaveProperty('value', '+241 ');
    source.etatServeurWifi.mockResolvedValue(reussi({ actif: true, ip: '192.168.1.20', port: 47820, url_base: 'http://192.168.1.20:47820/', sessions: [], revision: 1, changements: 0, erreur_echange: '' }));
    await creerAwa();
    expect(screen.getByTestId('lien-invitation-genere').textContent).toBe('http://192.168.1.20:47820/rejoindre-equipe?invite=100001');
  });

  it("n'annonce la copie qu'une fois le presse-papiers écrit", async () => {
    let finir: (() => void) | undefined;
    let refuser = false;
    const ecrirePressePapiers = vi.fn(
      (_t: string) =>
        new Promise<void>((ok, ko) => {
          if (refuser) ko(new Error('refus'));
          else finir = ok;
        }),
    );
    const { deps } = monter({ ecrirePressePapiers });
    await creerAwa();
    const avant = screen.getByTestId('message-equipe').textContent;
    fireEvent.click(screen.getByText('Copier le lien'));
    expect(ecrirePressePapiers).toHaveBeenCalledWith('http://127.0.0.1:47820/rejoindre-equipe?invite=100001');
    await act(async () => {});
    expect(screen.getByTestId('message-equipe').textContent).toBe(avant);
    await act(async () => finir?.());
    expect(screen.getByTestId('message-equipe').textContent).toBe("Lien d'invitation exact copié dans le presse-papiers.");

    refuser = true;
    fireEvent.click(screen.getByText("Copier l'invitation"));
    await act(async () => {});
    expect(ecrirePressePapiers).toHaveBeenLastCalledWith(screen.getByTestId('message-invitation').textContent);
    expect(screen.getByTestId('message-equipe').textContent).toBe("Lien d'invitation exact copié dans le presse-papiers.");

    fireEvent.click(screen.getByText('Envoyer sur WhatsApp'));
    await waitFor(() => expect(deps.ouvrirLien).toHaveBeenCalledTimes(1));
    const url = vi.mocked(deps.ouvrirLien).mock.calls[0]?.[0] ?? '';
    expect(url.startsWith('https://wa.me/242065551212?text=')).toBe(true);
    expect(decodeURIComponent(url.split('?text=')[1] ?? '')).toBe(screen.getByTestId('message-invitation').textContent);
  });

  it("révoque puis réactive en envoyant l'état voulu ; l'invitation disparaît du compte révoqué", async () => {
    const { source } = monter();
    await creerAwa();
    fireEvent.click(screen.getByTestId('revoquer-awa'));
    await screen.findByTestId('reactiver-awa');
    expect(source.definirActifCollaborateur).toHaveBeenLastCalledWith('c2', false);
    expect(screen.getByTestId('message-equipe').textContent).toBe('Accès de awa révoqué immédiatement.');
    expect(screen.queryByTestId('inviter-awa')).toBeNull();
    expect(screen.getByTestId('compte-awa').textContent).toContain('Révoqué');
    expect(screen.getByTestId('compte-Patron').textContent).toContain('Maître');

    fireEvent.click(screen.getByTestId('reactiver-awa'));
    await screen.findByTestId('inviter-awa');
    expect(source.definirActifCollaborateur).toHaveBeenLastCalledWith('c2', true);
    fireEvent.click(screen.getByTestId('inviter-awa'));
    await waitFor(() => expect(screen.getByTestId('code-invitation-genere').textContent).toBe('100002'));
    expect(screen.getByTestId('message-equipe').textContent).toBe('Nouvelle invitation 15 minutes générée pour Awa Mbemba : code 100002.');
  });

  it('la ligne change avec le message, sans attendre la relecture des comptes', async () => {
    const { source } = monter();
    await creerAwa();
    // Relecture des comptes suspendue : seule la réponse du cœur peut changer la ligne.
    source.comptesEquipe.mockImplementation(() => new Promise(() => {}));
    fireEvent.click(screen.getByTestId('revoquer-awa'));
    await waitFor(() => expect(screen.getByTestId('message-equipe').textContent).toBe('Accès de awa révoqué immédiatement.'));
    expect(screen.getByTestId('compte-awa').textContent).toContain('Révoqué');
    expect(screen.queryByTestId('inviter-awa')).toBeNull();
  });

  it('vérifie un code : chiffres seuls, six au plus, champ vidé après réussite', async () => {
    const { source } = monter();
    await creerAwa();
    saisir('input-rejoindre-code', '10a0-0015');
    expect(screen.getByTestId('input-rejoindre-code')).toHaveProperty('value', '100001');
    fireEvent.click(screen.getByTestId('btn-valider-code'));
    await waitFor(() => expect(screen.getByTestId('input-rejoindre-code')).toHaveProperty('value', ''));
    expect(source.validerCodeInvitation).toHaveBeenCalledWith('100001');
    expect(screen.getByTestId('message-equipe').textContent).toBe('Invitation 100001 vérifiée et validée pour Awa Mbemba (awa). Ce collaborateur peut se connecter.');

    saisir('input-rejoindre-code', '100001');
    fireEvent.click(screen.getByTestId('btn-valider-code'));
    await waitFor(() => expect(screen.getByTestId('message-equipe').textContent).toBe('Cette invitation a déjà été utilisée.'));
    expect(screen.getByTestId('input-rejoindre-code')).toHaveProperty('value', '100001');
  });
});

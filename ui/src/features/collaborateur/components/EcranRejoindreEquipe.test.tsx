// @vitest-environment jsdom
// L'écran « Rejoindre l'équipe » contre un faux client du poste : ce qui est demandé, dans quel
// ordre, et ce qui reste affiché après un refus.
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ClientWifi, MembresLogin, ReponseBrute } from '@/shared/reseau-local/client-wifi';
import { EcranRejoindreEquipe, type ProprietesEcranRejoindre } from '@/features/collaborateur/components/EcranRejoindreEquipe';
import type { Derivateur } from '@/features/collaborateur/crypto/empreinte';

afterEach(cleanup);

function faux(reponses: { rejoindre?: ReponseBrute; sel?: ReponseBrute; login?: ReponseBrute[] }, autres: Partial<ProprietesEcranRejoindre> = {}) {
  const logins: MembresLogin[] = [];
  const client = {
    rejoindre: vi.fn(async () => reponses.rejoindre ?? { reseau: false as const }),
    sel: vi.fn(async () => reponses.sel ?? { reseau: false as const }),
    login: vi.fn(async (m: MembresLogin) => {
      logins.push(m);
      return reponses.login?.shift() ?? { reseau: false as const };
    }),
  } as unknown as ClientWifi;
  // Empreinte factice lisible : « secret@sel ».
  const derivateur: Derivateur = autres.derivateur ?? {
    deriver: async (secret, sel, progression) => {
      progression?.(0.5);
      return `${secret}@${sel}`;
    },
  };
  const surConnecte = vi.fn();
  render(
    <EcranRejoindreEquipe
      client={client}
      derivateur={derivateur}
      libelleAppareil="Téléphone / Tablette Android"
      selNeuf={() => 'selneuf'}
      inviteParam="12a3456 7"
      messageRejoindre="Session révoquée par le Propriétaire."
      surConnecte={surConnecte}
      {...autres}
    />,
  );
  return { client, logins, surConnecte };
}

const remplir = (testId: string, valeur: string) => fireEvent.change(screen.getByTestId(testId), { target: { value: valeur } });

describe('écran « Rejoindre l’équipe »', () => {
  it('code prérempli de ses chiffres, message de fin de session en tête des erreurs', () => {
    faux({});
    expect((screen.getByTestId('wifi-input-code') as HTMLInputElement).value).toBe('123456');
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Session révoquée par le Propriétaire.');
  });

  it('code validé puis PIN initial faux : message du poste, code gardé pour l’essai suivant', async () => {
    const { logins } = faux({
      rejoindre: { reseau: true, corps: { ok: true, identifiant: 'awa', nom_complet: 'Awa Mbemba', sel_hex: 'sel', a_mot_de_passe: true, premier_acces: false } },
      login: [
        { reseau: true, corps: { ok: false, erreur: 'Code PIN incorrect.' } },
        { reseau: true, corps: { ok: false, erreur: 'Code PIN incorrect.' } },
      ],
    });
    fireEvent.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    await screen.findByTestId('form-connexion-collaborateur');
    expect(screen.getByTestId('info-rejoindre').textContent).toBe('Invitation validée pour Awa Mbemba. Saisissez vos identifiants.');
    remplir('wifi-login-mdp', 'secret1');
    remplir('wifi-login-pin', '111111');
    fireEvent.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    await waitFor(() => expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Code PIN incorrect.'));
    fireEvent.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    await waitFor(() => expect(logins).toHaveLength(2));
    expect(logins[1]).toEqual({
      identifiant: 'awa',
      pin_hash_hex: '111111@sel',
      mot_de_passe_hash_hex: 'secret1@sel',
      code_invite: '123456',
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
      device_label: 'Téléphone / Tablette Android',
    });
  });

  it('connexion directe d’un premier accès sans les nouveaux champs : le bloc apparaît, rien n’est envoyé', async () => {
    const { client } = faux({ sel: { reseau: true, corps: { ok: true, sel_hex: 'sel', a_mot_de_passe: true, premier_acces: true } } });
    fireEvent.click(screen.getByTestId('onglet-connexion-directe'));
    remplir('wifi-login-identifiant', ' Awa ');
    remplir('wifi-login-mdp', 'secret1');
    remplir('wifi-login-pin', '111111');
    expect(screen.queryByTestId('bloc-personnalisation-premier-acces')).toBeNull();
    fireEvent.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    await screen.findByTestId('bloc-personnalisation-premier-acces');
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe(
      'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
    );
    expect(client.sel).toHaveBeenCalledWith(' Awa ');
    expect(client.login).not.toHaveBeenCalled();
  });

  it('après une fin de session : connexion ouverte avec l’identifiant gardé, progression pendant le calcul', async () => {
    let finir: (hex: string) => void = () => undefined;
    let annoncer: ((part: number) => void) | undefined;
    const derivateur: Derivateur = {
      deriver: (secret, sel, progression) => {
        annoncer = progression;
        return new Promise((r) => (finir = (hex) => r(`${hex}:${secret}@${sel}`)));
      },
    };
    const { logins } = faux(
      { sel: { reseau: true, corps: { ok: true, sel_hex: 'sel', a_mot_de_passe: false, premier_acces: false } }, login: [{ reseau: true, corps: { ok: false, erreur: 'Code PIN incorrect.' } }] },
      { inviteParam: '', identifiantConnu: 'awa', messageRejoindre: 'Session expirée après 5 minutes d’inactivité.', derivateur },
    );
    expect(screen.getByTestId('form-connexion-collaborateur')).toBeTruthy();
    expect((screen.getByTestId('wifi-login-identifiant') as HTMLInputElement).value).toBe('awa');
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Session expirée après 5 minutes d’inactivité.');
    remplir('wifi-login-pin', '111111');
    fireEvent.click(screen.getByTestId('btn-connexion-collaborateur-wifi'));
    await waitFor(() => expect(annoncer).toBeDefined());
    annoncer?.(0.4);
    await waitFor(() => expect(screen.getByTestId('progression-empreinte').textContent).toContain('40 %'));
    finir('h');
    await waitFor(() => expect(logins).toHaveLength(1));
    expect(logins[0]).toMatchObject({ identifiant: 'awa', pin_hash_hex: 'h:111111@sel' });
    // L'identifiant reste après le refus.
    await waitFor(() => expect(screen.getByTestId('erreur-rejoindre').textContent).toBe('Code PIN incorrect.'));
    expect((screen.getByTestId('wifi-login-identifiant') as HTMLInputElement).value).toBe('awa');
  });

  it('l’invitation de l’adresse, déjà servie, reste sous son onglet : la connexion s’ouvre avec l’identifiant', () => {
    faux({}, { identifiantConnu: 'awa' });
    expect((screen.getByTestId('wifi-login-identifiant') as HTMLInputElement).value).toBe('awa');
    fireEvent.click(screen.getByTestId('onglet-rejoindre-invite'));
    expect((screen.getByTestId('wifi-input-code') as HTMLInputElement).value).toBe('123456');
  });

  it('code de moins de six chiffres : refusé sans question au poste ; panne du réseau : son message', async () => {
    const { client } = faux({});
    remplir('wifi-input-code', '123');
    fireEvent.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    expect(screen.getByTestId('erreur-rejoindre').textContent).toBe("Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.");
    expect(client.rejoindre).not.toHaveBeenCalled();
    remplir('wifi-input-code', '654321');
    fireEvent.click(screen.getByTestId('btn-verifier-invitation-wifi'));
    await waitFor(() => expect(screen.getByTestId('erreur-rejoindre').textContent).toBe("Impossible de joindre l'appareil maître sur le réseau Wi-Fi local."));
  });
});

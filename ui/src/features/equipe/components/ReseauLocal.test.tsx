// @vitest-environment jsdom
// Partage Wi-Fi local sur l'écran Équipe : bascule, messages, lien réécrit, appareils, révocation,
// et le suivi de la coquille qui relit les listes quand le cœur a écrit.
import { act, cleanup, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import { EcranEquipe } from '@/features/equipe/components/EcranEquipe';
import type { DependancesEquipe } from '@/features/equipe/domain/dependances';
import { creerEtatServeurPartage } from '@/features/equipe/domain/etat-serveur-partage';
import { heureActivite, lienSurServeur, lireSessionsWifi } from '@/features/equipe/domain/reseau-local';
import { useSuiviServeurWifi } from '@/features/equipe/hooks/useSuiviServeurWifi';
import { ETAT_SERVEUR_INITIAL, type EtatServeurWifi } from '@/shared/donnees/formes';
import { echoue, reussi } from '@/shared/resultat';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const URL_BASE = 'http://192.168.1.20:47820';
const enMarche = (sessions: unknown[] = [], changements = 0, erreur_echange = ''): EtatServeurWifi => ({
  actif: true,
  ip: '192.168.1.20',
  port: 47820,
  url_base: URL_BASE,
  sessions,
  revision: 4,
  changements,
  erreur_echange,
});
const SESSION_AWA = {
  token: 'a1b2c3d4e5f6a7b8c9d0',
  identifiant: 'awa',
  nom_complet: 'Awa Mbemba',
  role: 'operateur',
  device_label: 'Tecno Spark',
  derniere_activite_ms: Date.UTC(2026, 11, 15, 9, 5, 7),
};

function monter() {
  const patron = { ...compteEssai('p1', 'Patron'), nom_complet: 'Jean Okemba' };
  const { source } = sourceFactice({ comptes: [patron], session: { compte: patron, verrouille: false, raison: '' } });
  const deps: DependancesEquipe = {
    ecrirePressePapiers: vi.fn(async () => {}),
    ouvrirLien: vi.fn(async () => {}),
    originePage: () => 'korvan://app',
    horloge: () => ({ heures: 10, minutes: 15 }),
  };
  const partage = creerEtatServeurPartage();
  render(<EcranEquipe source={source} compte={patron} structure={{ paysCode: 'CG' }} dependances={deps} etatServeur={partage} />);
  return { source, partage };
}

const message = () => screen.getByTestId('message-equipe').textContent;

describe('Partage Wi-Fi local', () => {
  it('démarre, réécrit le lien de l’invitation affichée, puis arrête', async () => {
    const { source } = monter();
    expect(screen.getByTestId('badge-serveur-wifi').textContent).toBe('Serveur Wi-Fi arrêté');
    expect(screen.getByTestId('btn-toggle-wifi').textContent).toBe('Activer le partage Wi-Fi local');
    // Une invitation créée serveur arrêté porte l'adresse de repli.
    fireEvent.change(screen.getByTestId('collab-nom'), { target: { value: 'Awa' } });
    fireEvent.change(screen.getByTestId('collab-id'), { target: { value: 'awa' } });
    fireEvent.change(screen.getByTestId('collab-mdp'), { target: { value: 'secret1' } });
    fireEvent.change(screen.getByTestId('collab-pin'), { target: { value: '123456' } });
    fireEvent.click(screen.getByTestId('btn-creer-collab'));
    await screen.findByTestId('bloc-invitation');
    expect(screen.getByTestId('lien-invitation-genere').textContent).toBe('http://127.0.0.1:47820/rejoindre-equipe?invite=100001');

    source.demarrerServeurWifi.mockResolvedValueOnce(reussi({ ...enMarche(), url_base: URL_BASE + '//' }));
    fireEvent.click(screen.getByTestId('btn-toggle-wifi'));
    await waitFor(() => expect(screen.getByTestId('badge-serveur-wifi').textContent).toBe(`Actif · ${URL_BASE}//`));
    expect(source.demarrerServeurWifi).toHaveBeenCalledWith(47820);
    expect(screen.getByTestId('lien-invitation-genere').textContent).toBe(`${URL_BASE}/rejoindre-equipe?invite=100001`);
    expect(message()).toBe(
      `Partage Wi-Fi local actif sur ${URL_BASE}//. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`,
    );
    expect(screen.getByText('Appareils secondaires connectés (0)')).toBeTruthy();
    expect(screen.getByTestId('btn-toggle-wifi').textContent).toBe('Arrêter le partage Wi-Fi');

    source.arreterServeurWifi.mockResolvedValueOnce(reussi(true as const));
    // Le badge change avant la fin de l'action : le bouton n'accepte un clic qu'une fois libéré.
    await waitFor(() => expect(screen.getByTestId('btn-toggle-wifi').getAttribute('aria-busy')).toBe('false'));
    fireEvent.click(screen.getByTestId('btn-toggle-wifi'));
    await waitFor(() => expect(screen.getByTestId('badge-serveur-wifi').textContent).toBe('Serveur Wi-Fi arrêté'));
    expect(message()).toBe('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.');
    expect(screen.queryByTestId('appareils-wifi')).toBeNull();
  });

  it('un port occupé garde le serveur arrêté avec le texte du cœur ; sans pont, seule l’explication', async () => {
    const { source } = monter();
    source.demarrerServeurWifi.mockResolvedValueOnce(echoue("Impossible d'ouvrir le port Wi-Fi local : Address already in use"));
    fireEvent.click(screen.getByTestId('btn-toggle-wifi'));
    await waitFor(() =>
      expect(message()).toBe("Impossible de basculer le serveur Wi-Fi local : Impossible d'ouvrir le port Wi-Fi local : Address already in use"),
    );
    expect(screen.getByTestId('badge-serveur-wifi').textContent).toBe('Serveur Wi-Fi arrêté');

    source.present.mockReturnValue(false);
    fireEvent.click(screen.getByTestId('btn-toggle-wifi'));
    await waitFor(() => expect(message()).toContain("Le serveur Wi-Fi local intégré s'exécute nativement"));
    expect(source.demarrerServeurWifi).toHaveBeenCalledTimes(1);
  });

  it('montre les appareils et révoque : la ligne part aussitôt', async () => {
    const { source, partage } = monter();
    act(() => partage.publier(enMarche([SESSION_AWA, { token: '' }])));
    const ligne = screen.getByTestId('appareil-awa');
    expect(screen.getByText('Appareils secondaires connectés (1)')).toBeTruthy();
    expect(ligne.textContent).toContain('Awa Mbemba (awa)');
    expect(ligne.textContent).toContain('Opérateur');
    expect(ligne.textContent).toContain('Tecno Spark');
    source.revoquerSessionWifi.mockResolvedValueOnce(reussi('awa (Tecno Spark)'));
    fireEvent.click(screen.getByTestId('revoquer-appareil-awa'));
    await waitFor(() => expect(message()).toBe('Appareil « awa (Tecno Spark) » déconnecté et révoqué immédiatement.'));
    expect(source.revoquerSessionWifi).toHaveBeenCalledWith(SESSION_AWA.token);
    expect(screen.queryByTestId('appareil-awa')).toBeNull();
    expect(screen.getByText(/Aucun collaborateur connecté pour le moment/)).toBeTruthy();
  });

  it('un cycle d’échange en échec se voit sur l’écran, et disparaît quand il aboutit', () => {
    const { partage } = monter();
    act(() => partage.publier(enMarche([], 0, 'poussée : disque plein')));
    expect(screen.getByTestId('erreur-echange-wifi').textContent).toBe('Les appareils ne reçoivent plus les changements du poste : poussée : disque plein');
    act(() => partage.publier(enMarche()));
    expect(screen.queryByTestId('erreur-echange-wifi')).toBeNull();
  });

  it('règles pures : sessions lues, heure, lien', () => {
    expect(lireSessionsWifi([SESSION_AWA, null, 'x', { token: 't', derniere_activite_ms: 'hier' }])).toEqual([
      { ...SESSION_AWA },
      { token: 't', identifiant: '', nom_complet: '', role: '', device_label: '', derniere_activite_ms: null },
    ]);
    expect(heureActivite(SESSION_AWA.derniere_activite_ms, 'Africa/Brazzaville')).toBe('10:05:07');
    expect(heureActivite(null)).toBe('—');
    expect(lienSurServeur('http://10.0.0.2:47821///', '004217')).toBe('http://10.0.0.2:47821/rejoindre-equipe?invite=004217');
  });
});

describe('useSuiviServeurWifi', () => {
  it('lit l’état au démarrage, le relit en marche, et signale chaque mouvement du compteur', async () => {
    vi.useFakeTimers();
    const partage = creerEtatServeurPartage();
    const lectures = [enMarche([], 5), enMarche([], 5), enMarche([], 7)];
    const source = {
      present: () => true,
      etatServeurWifi: vi.fn(async () => (lectures.length > 0 ? reussi(lectures.shift()!) : echoue('verrouillée'))),
    };
    const surChangements = vi.fn();
    renderHook(() => useSuiviServeurWifi(source, true, surChangements, partage, 2000));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(partage.lire().actif).toBe(true);
    expect(surChangements).not.toHaveBeenCalled(); // première lecture : rien de nouveau
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(surChangements).not.toHaveBeenCalled();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(surChangements).toHaveBeenCalledTimes(1);
    // Un échec garde l'état connu.
    await act(async () => {
      await vi.advanceTimersByTimeAsync(2000);
    });
    expect(partage.lire().changements).toBe(7);
    expect(source.etatServeurWifi).toHaveBeenCalledTimes(4);
  });

  it('serveur arrêté ou appareil collaborateur : aucune relecture périodique', async () => {
    vi.useFakeTimers();
    const partage = creerEtatServeurPartage();
    const source = { present: () => true, etatServeurWifi: vi.fn(async () => reussi({ ...ETAT_SERVEUR_INITIAL })) };
    renderHook(() => useSuiviServeurWifi(source, true, () => {}, partage, 2000));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    expect(source.etatServeurWifi).toHaveBeenCalledTimes(1);
    const secondaire = { present: () => true, etatServeurWifi: vi.fn(async () => reussi(enMarche())) };
    renderHook(() => useSuiviServeurWifi(secondaire, false, () => {}, creerEtatServeurPartage(), 2000));
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    expect(secondaire.etatServeurWifi).not.toHaveBeenCalled();
  });
});

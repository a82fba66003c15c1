// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Application, type EnvironnementApplication } from '@/app/Application';
import { ECRANS, type ProprietesEcran } from '@/app/ecrans';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import type { IndicesPage } from '@/features/demarrage/domain/detection-secondaire';
import { RAISON_DEMARRAGE } from '@/features/session/domain/session-demarrage';
import { MESSAGE_SESSION_VERROUILLEE, veillerVerrouillage } from '@/shared/donnees/source-donnees';
import { echoue } from '@/shared/resultat';
import { stockageMemoire } from '@/shared/stockage/stockage';

// Le moteur des modules a ses propres essais ; ici, un écran module réduit à son identité.
function ModuleEssai(p: ProprietesEcran) {
  return <section data-testid="ecran-module" data-module={p.module.id} />;
}
const ECRANS_ESSAI = { ...ECRANS, module: ModuleEssai };

const POSTE: IndicesPage = { invite: '', cheminRejoindre: false, metaWifi: false, pontPresent: true };

function environnement(session: Record<string, string> = {}, preferences: Record<string, string> = {}) {
  const env: EnvironnementApplication & { session: ReturnType<typeof stockageMemoire>; preferences: ReturnType<typeof stockageMemoire> } = {
    preferences: stockageMemoire(preferences),
    session: stockageMemoire(session),
    indicesPage: () => POSTE,
    interrogerInfoWifi: vi.fn(async () => ({ statut: 'echec' as const })),
  };
  return env;
}

async function monter(source: ReturnType<typeof sourceFactice>['source'], env = environnement()) {
  const rendu = render(<Application source={source} env={env} ecrans={ECRANS_ESSAI} />);
  await act(async () => {});
  return { ...rendu, env };
}

const proprio = compteEssai('p1', 'Patron');
const lecteur = compteEssai('p2', 'lea', 'lecteur');

beforeEach(() => {
  window.scrollTo = vi.fn() as unknown as typeof window.scrollTo;
  document.documentElement.className = '';
  document.documentElement.setAttribute('data-theme', 'clair');
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('démarrage', () => {
  it('montre le chargement tant que le cœur n’a pas répondu', async () => {
    const { source } = sourceFactice();
    let repondre!: () => void;
    source.etatDemarrage.mockImplementationOnce(
      () => new Promise((r) => (repondre = () => r({ ok: true, valeur: { initialise: false, comptes: [], structure: {} as never, structureEnregistree: false, session: { compte: null, verrouille: false, raison: '' } } }))),
    );
    render(<Application source={source} env={environnement({ 'korvan-session-uid': 'p1' })} ecrans={ECRANS_ESSAI} />);
    expect(screen.getByRole('status').textContent).toBe('Chargement de KORVAN Tavelor...');
    await act(async () => repondre());
    expect(screen.queryByRole('status')).toBeNull();
    // Aucun compte : la création, quelle que soit la clé de session.
    expect(screen.getByTestId('ecran-creation-proprietaire')).toBeTruthy();
    expect(screen.getByTestId('titre-app-header').textContent).toBe('KORVAN Tavelor');
  });

  it('sans pont : message clair, aucune commande', async () => {
    const { source } = sourceFactice();
    source.present.mockReturnValue(false);
    await monter(source);
    expect(screen.getByRole('alert').textContent).toMatch(/^Le cœur de l'application est introuvable/);
    expect(source.etatDemarrage).not.toHaveBeenCalled();
  });

  it('réponse d’échec du cœur : message', async () => {
    const { source } = sourceFactice();
    source.etatDemarrage.mockResolvedValueOnce({ ok: false, message: 'Base illisible' });
    await monter(source);
    expect(screen.getByRole('alert').textContent).toBe("Le cœur de l'application n'a pas répondu : Base illisible");
  });

  it('rechargement dans la même fenêtre : session reprise sans PIN', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    await monter(source, environnement({ 'korvan-session-uid': 'p1' }));
    expect(screen.getByTestId('accueil')).toBeTruthy();
    expect(source.verrouiller).not.toHaveBeenCalled();
  });

  it('autre fenêtre (pas de clé) : le cœur est verrouillé et le PIN demandé', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    await monter(source);
    expect(screen.getByTestId('ecran-connexion')).toBeTruthy();
    expect(screen.getByTestId('raison-verrouillage').textContent).toBe(RAISON_DEMARRAGE);
    expect(source.verrouiller).toHaveBeenCalledWith('demarrage');
  });

  it('nouveau lancement : la clé restée est ôtée, la raison du cœur montrée', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: true, raison: RAISON_DEMARRAGE } });
    const { env } = await monter(source, environnement({ 'korvan-session-uid': 'p1' }));
    expect(screen.getByTestId('raison-verrouillage').textContent).toBe(RAISON_DEMARRAGE);
    expect(env.session.contenu.has('korvan-session-uid')).toBe(false);
  });
});

describe('création du Propriétaire', () => {
  it('refus locaux, puis création dès l’étape 1 : accueil, clé de session, brouillon effacé', async () => {
    const { source } = sourceFactice();
    const { env } = await monter(source);
    const identifiant = screen.getByTestId('champ-identifiant') as HTMLInputElement;
    expect(identifiant.value).toBe('proprietaire');
    expect((screen.getByTestId('champ-pays') as HTMLSelectElement).value).toBe('CG');

    fireEvent.change(identifiant, { target: { value: '   ' } });
    await act(async () => fireEvent.click(screen.getByTestId('bouton-creer-proprietaire')));
    expect(screen.getByRole('alert').textContent).toBe("L'identifiant Propriétaire est obligatoire.");

    fireEvent.change(identifiant, { target: { value: '  Patron ' } });
    fireEvent.change(screen.getByTestId('champ-pin'), { target: { value: '12a34' } });
    expect((screen.getByTestId('champ-pin') as HTMLInputElement).value).toBe('1234');
    await act(async () => fireEvent.click(screen.getByTestId('bouton-creer-proprietaire')));
    expect(screen.getByRole('alert').textContent).toBe('Le code PIN doit comporter exactement 6 chiffres.');
    expect(source.creerProprietaire).not.toHaveBeenCalled();
    expect(JSON.parse(env.preferences.contenu.get('korvan-assistant-draft-v1')!)).toMatchObject({ identifiant: '  Patron ' });

    fireEvent.change(screen.getByTestId('champ-pin'), { target: { value: '123456' } });
    fireEvent.change(screen.getByTestId('champ-pays'), { target: { value: 'SN' } });
    await act(async () => fireEvent.click(screen.getByTestId('bouton-creer-proprietaire')));

    expect(source.creerProprietaire).toHaveBeenCalledWith({
      identifiant: 'Patron',
      pin: '123456',
      paysCode: 'SN',
      nomOrganisme: '',
      villeSignature: 'Brazzaville',
      signataireNom: '',
      signataireFonction: 'Le Directeur',
    });
    expect(screen.getByTestId('accueil')).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Tableau de bord — Mon Entreprise');
    expect(screen.getByTestId('ligne-session').textContent).toBe('Sénégal · FCFA · Session : Patron (Propriétaire)');
    expect(env.session.contenu.get('korvan-session-uid')).toBe('p1');
    expect(env.preferences.contenu.has('korvan-assistant-draft-v1')).toBe(false);
  });

  it('l’étape 2 garde ses champs dans le brouillon et « Précédent » revient', async () => {
    const { source } = sourceFactice();
    const { env } = await monter(source);
    fireEvent.click(screen.getByText('Configurer ma structure'));
    fireEvent.change(screen.getByLabelText('Nom de votre structure'), { target: { value: 'Atelier Bantu' } });
    expect((screen.getByLabelText('Fonction du signataire') as HTMLInputElement).value).toBe('Le Directeur');
    expect(JSON.parse(env.preferences.contenu.get('korvan-assistant-draft-v1')!)).toMatchObject({ etape: 2, nomOrganisme: 'Atelier Bantu' });
    fireEvent.click(screen.getByText('Précédent'));
    expect(screen.getByTestId('champ-identifiant')).toBeTruthy();
  });
});

describe('verrouillage et déverrouillage', () => {
  async function sessionOuverte(comptes = [proprio], pins: Record<string, string> = { p1: '111111' }) {
    const f = sourceFactice({ comptes, pins, session: { compte: comptes[0]!, verrouille: false, raison: '' } });
    const r = await monter(f.source, environnement({ 'korvan-session-uid': comptes[0]!.id }));
    return { ...f, ...r };
  }

  it('cadenas : raison manuelle, clé ôtée ; PIN faux vidé, puis bon PIN : accueil', async () => {
    const { source, env } = await sessionOuverte();
    fireEvent.click(screen.getByTestId('nav-aide'));
    await act(async () => fireEvent.click(screen.getByTestId('bouton-verrouiller')));
    expect(screen.getByTestId('raison-verrouillage').textContent).toBe('Session verrouillée manuellement.');
    expect(env.session.contenu.has('korvan-session-uid')).toBe(false);
    expect(source.verrouiller).toHaveBeenCalledWith('manuel');

    // Un seul compte actif : champ texte prérempli.
    const identifiant = screen.getByTestId('login-identifiant') as HTMLInputElement;
    expect(identifiant.tagName).toBe('INPUT');
    expect(identifiant.value).toBe('Patron');
    expect(screen.getByText('Saisissez vos 6 chiffres')).toBeTruthy();
    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '999' } });
    expect(screen.getByText('3 / 6 chiffres saisis')).toBeTruthy();
    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '999999' } });
    expect(screen.getByText('PIN complet — prêt à déverrouiller')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByTestId('bouton-deverrouiller')));
    expect(screen.getByRole('alert').textContent).toBe('Code PIN incorrect. Veuillez réessayer.');
    expect((screen.getByTestId('login-pin') as HTMLInputElement).value).toBe('');
    expect(identifiant.value).toBe('Patron');

    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '111111' } });
    expect(screen.queryByRole('alert')).toBeNull();
    await act(async () => fireEvent.click(screen.getByTestId('bouton-deverrouiller')));
    // L'écran ouvert avant le verrou (aide) n'est pas rendu : accueil.
    expect(screen.getByTestId('accueil')).toBeTruthy();
    expect(env.session.contenu.get('korvan-session-uid')).toBe('p1');
    expect(source.deverrouiller).toHaveBeenCalledWith('patron', '111111');
  });

  it('deux comptes actifs : une sélection « nom (identifiant) » sans les révoqués', async () => {
    const revoque = compteEssai('p3', 'ancien', 'operateur', false);
    const { source } = await sessionOuverte([proprio, lecteur, revoque]);
    await act(async () => fireEvent.click(screen.getByTestId('bouton-verrouiller')));
    const selection = screen.getByTestId('login-identifiant') as HTMLSelectElement;
    expect(selection.tagName).toBe('SELECT');
    expect([...selection.options].map((o) => o.textContent)).toEqual(['Nom Patron (Patron)', 'Nom lea (lea)']);
    fireEvent.change(selection, { target: { value: 'lea' } });
    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '123456' } });
    await act(async () => fireEvent.click(screen.getByTestId('bouton-deverrouiller')));
    expect(screen.getByRole('alert').textContent).toBe('Code PIN incorrect. Veuillez réessayer.');
    expect(source.deverrouiller).toHaveBeenCalledWith('lea', '123456');
  });

  it.each([
    ['ANCIEN', 'Ce compte a été révoqué par le Propriétaire.'],
    ['inconnu', 'Identifiant introuvable sur cet appareil.'],
    ['  ', 'Sélectionnez ou saisissez votre identifiant.'],
  ])('identifiant %j : « %s » sans vérifier le PIN', async (saisie, message) => {
    const revoque = compteEssai('p3', 'ancien', 'operateur', false);
    const { source } = await sessionOuverte([proprio, revoque]);
    await act(async () => fireEvent.click(screen.getByTestId('bouton-verrouiller')));
    fireEvent.change(screen.getByTestId('login-identifiant'), { target: { value: saisie } });
    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '123456' } });
    await act(async () => fireEvent.click(screen.getByTestId('bouton-deverrouiller')));
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(source.deverrouiller).not.toHaveBeenCalled();
    expect((screen.getByTestId('login-pin') as HTMLInputElement).value).toBe('123456');
  });

  it('15 minutes sans activité : verrou automatique à la vérification suivante (horloge injectée)', async () => {
    vi.useFakeTimers();
    let maintenant = 0;
    const f = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    const env = { ...environnement({ 'korvan-session-uid': 'p1' }), maintenant: () => maintenant };
    render(<Application source={f.source} env={env} ecrans={ECRANS_ESSAI} />);
    await act(async () => {});
    expect(screen.getByTestId('accueil')).toBeTruthy();
    await act(async () => {
      maintenant += 15 * 60_000;
      vi.advanceTimersByTime(15_000);
    });
    expect(screen.getByTestId('raison-verrouillage').textContent).toBe("Verrouillage automatique après 15 minutes d'inactivité.");
    expect(f.source.verrouiller).toHaveBeenCalledWith('inactivite');
  });
});

describe('session verrouillée ailleurs (un autre onglet sur le même cœur)', () => {
  // Un écran module qui enregistre une fiche au clic, et montre le refus s'il en reçoit un.
  function ModuleEcrivant(p: ProprietesEcran) {
    const [message, setMessage] = useState('');
    return (
      <section data-testid="ecran-module">
        <button type="button" data-testid="enregistrer" onClick={() => void p.source.enregistrerFiche('stocks', {}, false).then((r) => setMessage(r.ok ? 'ok' : r.message))} />
        <p data-testid="message">{message}</p>
      </section>
    );
  }

  async function ouvrirPuisVerrouillerAilleurs(refusEcriture: string) {
    const f = sourceFactice({ comptes: [proprio], pins: { p1: '111111' }, session: { compte: proprio, verrouille: false, raison: '' } });
    f.source.enregistrerFiche.mockResolvedValue(echoue(refusEcriture));
    const env = environnement({ 'korvan-session-uid': 'p1' });
    render(<Application source={veillerVerrouillage(f.source)} env={env} ecrans={{ ...ECRANS, module: ModuleEcrivant }} />);
    await act(async () => {});
    expect(screen.getByTestId('accueil')).toBeTruthy();
    f.etat.session = { ...f.etat.session, verrouille: true, raison: RAISON_DEMARRAGE };
    return { ...f, env };
  }

  it.each([
    ['retour à l’accueil (compteurs refusés)', () => fireEvent.click(screen.getByTestId('nav-accueil'))],
    ['enregistrement refusé dans un module', () => fireEvent.click(screen.getByTestId('enregistrer'))],
  ])('%s : écran de déverrouillage avec le refus du cœur, clé ôtée, sans reverrouiller le cœur', async (_cas, geste) => {
    const { env, source } = await ouvrirPuisVerrouillerAilleurs(MESSAGE_SESSION_VERROUILLEE);
    fireEvent.click(screen.getByTestId('nav-module1'));
    await act(async () => geste());
    expect(screen.getByTestId('ecran-connexion')).toBeTruthy();
    expect(screen.getByTestId('raison-verrouillage').textContent).toBe(MESSAGE_SESSION_VERROUILLEE);
    expect(env.session.contenu.has('korvan-session-uid')).toBe(false);
    expect(source.verrouiller).not.toHaveBeenCalled();

    // Le bon PIN rouvre la session, ici comme ailleurs.
    fireEvent.change(screen.getByTestId('login-pin'), { target: { value: '111111' } });
    await act(async () => fireEvent.click(screen.getByTestId('bouton-deverrouiller')));
    expect(screen.getByTestId('accueil')).toBeTruthy();
  });

  it('un autre refus reste sur l’écran, la session ouverte', async () => {
    const refus = 'Rôle Lecteur : enregistrement refusé (lecture seule).';
    await ouvrirPuisVerrouillerAilleurs(refus);
    fireEvent.click(screen.getByTestId('nav-module1'));
    await act(async () => fireEvent.click(screen.getByTestId('enregistrer')));
    expect(screen.getByTestId('message').textContent).toBe(refus);
    expect(screen.queryByTestId('ecran-connexion')).toBeNull();
  });
});

describe('rôles et menus', () => {
  it('un lecteur ne voit ni paramètres, ni équipe, ni journal, ni le bouton d’exemples', async () => {
    const { source } = sourceFactice({ comptes: [lecteur], session: { compte: lecteur, verrouille: false, raison: '' } });
    await monter(source, environnement({ 'korvan-session-uid': 'p2' }));
    expect(screen.queryByTestId('bouton-parametres')).toBeNull();
    expect(screen.queryByTestId('nav-equipe')).toBeNull();
    expect(screen.queryByTestId('nav-journal')).toBeNull();
    expect(screen.queryByTestId('charger-exemples-accueil')).toBeNull();
    fireEvent.click(screen.getByTestId('bouton-menu-mobile'));
    const tiroir = screen.getByTestId('drawer-modules');
    expect(within(tiroir).queryByText('Paramètres')).toBeNull();
    expect(within(tiroir).queryByText('Équipe & Wi-Fi')).toBeNull();
    expect(within(tiroir).queryByText('Journal SHA-256')).toBeNull();
    expect(within(tiroir).getByText('Aide interactive')).toBeTruthy();
  });

  it('propriétaire : exemples chargés, total 15, bouton retiré ; journal vérifié', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    await monter(source, environnement({ 'korvan-session-uid': 'p1' }));
    expect(screen.getByTestId('kpi-total-fiches').textContent).toBe('0');
    await act(async () => fireEvent.click(screen.getByTestId('charger-exemples-accueil')));
    expect(screen.getByTestId('kpi-total-fiches').textContent).toBe('15');
    expect(screen.queryByTestId('charger-exemples-accueil')).toBeNull();

    await act(async () => fireEvent.click(screen.getByTestId('nav-journal')));
    expect(screen.getByTestId('barre-contextuelle-ecran').textContent).toContain("Journal d'audit SHA-256");
    await act(async () => fireEvent.click(screen.getByTestId('btn-verifier-journal')));
    expect(screen.getByTestId('resultat-journal').textContent).toBe('Chaîne SHA-256 intacte (0 entrées).');
  });
});

describe('retour', () => {
  async function ouverte() {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    await monter(source, environnement({ 'korvan-session-uid': 'p1' }));
    return source;
  }
  const retour = () => act(async () => void window.dispatchEvent(new Event('korvan-back')));

  it('dépile, puis l’accueil, puis plus rien', async () => {
    await ouverte();
    fireEvent.click(screen.getByTestId('nav-module2'));
    fireEvent.click(screen.getByTestId('nav-aide'));
    fireEvent.click(screen.getByTestId('nav-apropos'));
    await retour();
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
    await retour();
    expect(screen.getByTestId('ecran-module').dataset.module).toBe('module2');
    await retour();
    expect(screen.getByTestId('accueil')).toBeTruthy();
    await retour();
    expect(screen.getByTestId('accueil')).toBeTruthy();
  });

  it('un tiroir ouvert se ferme d’abord ; un écran module qui annule garde la main', async () => {
    await ouverte();
    fireEvent.click(screen.getByTestId('nav-aide'));
    fireEvent.click(screen.getByTestId('bouton-menu-mobile'));
    await retour();
    expect(screen.queryByTestId('drawer-modules')).toBeNull();
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
    const annuler = (e: Event) => e.preventDefault();
    window.addEventListener('korvan-back-module', annuler);
    await retour();
    window.removeEventListener('korvan-back-module', annuler);
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
    // Bouton de la barre contextuelle.
    await act(async () => fireEvent.click(screen.getByTestId('btn-retour-contextuel')));
    expect(screen.getByTestId('accueil')).toBeTruthy();
  });

  it('un calendrier ouvert reçoit « korvan-back-cal »', async () => {
    await ouverte();
    fireEvent.click(screen.getByTestId('nav-aide'));
    const calendrier = document.createElement('div');
    calendrier.className = 'korvan-cal-popover';
    document.body.append(calendrier);
    const recu = vi.fn();
    window.addEventListener('korvan-back-cal', recu);
    await retour();
    calendrier.remove();
    window.removeEventListener('korvan-back-cal', recu);
    expect(recu).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('ecran-aide')).toBeTruthy();
  });
});

describe('thème', () => {
  it('le thème choisi est gardé pour le compte et repris au montage suivant', async () => {
    const f = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    const env = environnement({ 'korvan-session-uid': 'p1' });
    const { unmount } = await monter(f.source, env);
    expect(document.documentElement.dataset.theme).toBe('clair');
    fireEvent.click(screen.getByTestId('bouton-theme'));
    expect(document.documentElement.dataset.theme).toBe('sombre');
    expect(env.preferences.contenu.get('korvan-theme-p1')).toBe('sombre');
    unmount();
    document.documentElement.setAttribute('data-theme', 'clair');
    await monter(f.source, env);
    expect(document.documentElement.dataset.theme).toBe('sombre');
  });
});

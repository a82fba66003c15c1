// Le client d'un appareil collaborateur contre un faux poste : chaque appel HTTP reçoit la
// réponse prévue par le cas (statut et corps, corps illisible, panne du réseau). On regarde la
// file stockée, les conflits gardés et ce que la bannière montrerait.
import { describe, expect, it } from 'vitest';
import { CLE_JETON_SECONDAIRE, creerClientWifi } from '@/shared/reseau-local/client-wifi';
import { CLE_CONFLITS_WIFI, lireConflitsWifi } from '@/features/collaborateur/domain/conflits-wifi';
import { ControleurSecondaire, MESSAGES_SECONDAIRE } from '@/features/collaborateur/domain/controleur-secondaire';
import { ajouterALaFile, CLE_FILE_HORS_LIGNE, lireFile, type MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';
import type { VerrouRejeu } from '@/features/collaborateur/domain/verrou-rejeu';
import { stockageMemoire } from '@/shared/stockage/stockage';
import type { CauseEchec } from '@/shared/resultat';

type Reponse = { statut: number; corps: unknown } | 'reseau' | { statut: number; brut: string };

const COMPTE = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'operateur', actif: true };
const SNAPSHOT_OK: Reponse = { statut: 200, corps: { ok: true, revision: 3, structure: { nomOrganisme: 'Atelier' }, compte: COMPTE, tables: { stocks: [{ id: 's1', version_enregistrement: 2 }] } } };

// Faux poste : une file de réponses par route ; sans réponse prévue, la route répond `parDefaut`.
function fauxPoste(parDefaut: Partial<Record<string, Reponse>> = {}) {
  const prevues: Record<string, Reponse[]> = {};
  const recus: Array<{ chemin: string; cible: string; corps: Record<string, unknown> | null; auth: string | null }> = [];
  let pendant: ((chemin: string) => void) | null = null;
  const fetchFaux = (async (entree: RequestInfo | URL, init?: RequestInit) => {
    const chemin = String(entree).split('?')[0]!;
    const entetes = (init?.headers ?? {}) as Record<string, string>;
    recus.push({ chemin, cible: String(entree), corps: typeof init?.body === 'string' ? (JSON.parse(init.body) as Record<string, unknown>) : null, auth: entetes.Authorization ?? null });
    pendant?.(chemin);
    const r = prevues[chemin]?.shift() ?? parDefaut[chemin];
    if (!r || r === 'reseau') throw new TypeError('Failed to fetch');
    const texte = 'brut' in r ? r.brut : JSON.stringify(r.corps);
    return new Response(texte, { status: r.statut, headers: { 'Content-Type': 'application/json' } });
  }) as typeof fetch;
  return {
    fetch: fetchFaux,
    recus,
    prevoir: (chemin: string, ...r: Reponse[]) => (prevues[chemin] ??= []).push(...r),
    pendant: (f: (chemin: string) => void) => (pendant = f),
    mutations: () => recus.filter((r) => r.chemin === '/api/wifi/mutate').map((r) => r.corps!),
  };
}

const verrouLibre: VerrouRejeu = { tenter: async (t) => ({ obtenu: true, valeur: await t(() => undefined) }) };

function appareil(poste: ReturnType<typeof fauxPoste>, preferences = stockageMemoire(), session = stockageMemoire()) {
  let n = 0;
  const controleur = new ControleurSecondaire({
    client: creerClientWifi({ fetch: poste.fetch, session }),
    preferences,
    session,
    verrou: verrouLibre,
    maintenant: () => new Date('2026-03-01T10:00:00.000Z'),
    nouvelUuid: () => `op-${++n}`,
    origine: 'http://korvan-lan.test:47820',
    tablesModules: ['stocks', 'caisse'],
  });
  return { controleur, preferences, session };
}

async function connecte(poste: ReturnType<typeof fauxPoste>, preferences = stockageMemoire()) {
  const a = appareil(poste, preferences);
  poste.prevoir('/api/wifi/snapshot', SNAPSHOT_OK);
  a.session.ecrire(CLE_JETON_SECONDAIRE, 'jeton-1');
  await a.controleur.demarrer();
  expect(a.controleur.lire().compte?.identifiant).toBe('awa');
  return a;
}

// Ce que la bannière montre : en ligne ou non, le compteur ; null quand la session est finie.
function banniere(c: ControleurSecondaire) {
  const e = c.lire();
  return e.compte ? { enLigne: e.enLigne, enAttente: e.file.length } : null;
}

const changement = { type: 'upsert' as const, table: 'stocks', record: { id: 's1', op_uuid: 'op-fiche', designation: 'Contreplaqué' }, base_version: 2 };

describe('un changement soumis, selon la réponse du poste', () => {
  it.each<[string, Reponse, { ok: boolean; message?: string; cause?: CauseEchec }, { enLigne: boolean; enAttente: number } | null, number, string]>([
    ['200 accepté', { statut: 200, corps: { ok: true, record: { id: 's1', version_enregistrement: 3 }, revision: 4 } }, { ok: true }, { enLigne: true, enAttente: 0 }, 0, ''],
    ['200 idempotent', { statut: 200, corps: { ok: true, idempotent: true, revision: 4 } }, { ok: true }, { enLigne: true, enAttente: 0 }, 0, ''],
    ['401 jeton manquant', { statut: 401, corps: { ok: false, erreur: 'Jeton de session manquant.' } }, { ok: false, message: 'Jeton de session manquant.' }, null, 0, 'Jeton de session manquant.'],
    ['401 session inconnue', { statut: 401, corps: { ok: false, erreur: 'Session inconnue ou expirée.' } }, { ok: false, message: 'Session inconnue ou expirée.' }, null, 0, 'Session inconnue ou expirée.'],
    ['401 révoquée', { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, { ok: false, message: 'Session révoquée par le Propriétaire.' }, null, 0, 'Session révoquée par le Propriétaire.'],
    ['401 24 heures', { statut: 401, corps: { ok: false, erreur: 'Session expirée (durée maximale de 24 heures atteinte).' } }, { ok: false, message: 'Session expirée (durée maximale de 24 heures atteinte).' }, null, 0, 'Session expirée (durée maximale de 24 heures atteinte).'],
    ['401 inactivité', { statut: 401, corps: { ok: false, erreur: "Session expirée après 5 minutes d'inactivité." } }, { ok: false, message: "Session expirée après 5 minutes d'inactivité." }, null, 0, "Session expirée après 5 minutes d'inactivité."],
    ['401 compte introuvable', { statut: 401, corps: { ok: false, erreur: 'Compte collaborateur introuvable.' } }, { ok: false, message: 'Compte collaborateur introuvable.' }, null, 0, 'Compte collaborateur introuvable.'],
    ['401 compte révoqué', { statut: 401, corps: { ok: false, erreur: 'Ce compte a été révoqué par le Propriétaire.' } }, { ok: false, cause: 'revoque', message: 'Ce compte a été révoqué par le Propriétaire.' }, null, 0, 'Ce compte a été révoqué par le Propriétaire.'],
    ['401 sans JSON', { statut: 401, brut: '<html>' }, { ok: false, cause: 'revoque', message: 'Session révoquée ou expirée.' }, null, 0, 'Session révoquée ou expirée.'],
    ['403 rôle', { statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } }, { ok: false, message: 'Rôle Lecteur : accès strictement en lecture seule.' }, { enLigne: true, enAttente: 0 }, 0, ''],
    ['403 sans JSON', { statut: 403, brut: '' }, { ok: false, message: 'Action refusée pour votre rôle.' }, { enLigne: true, enAttente: 0 }, 0, ''],
    ['400 champ manquant', { statut: 400, corps: { ok: false, erreur: 'Enregistrement manquant.' } }, { ok: false, message: 'Enregistrement manquant.' }, { enLigne: true, enAttente: 0 }, 0, ''],
    ['409 conflit', { statut: 409, corps: { ok: false, conflit: true, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.', current: { id: 's1', version_enregistrement: 5 }, revision: 4 } }, { ok: false, cause: 'conflit', message: MESSAGES_SECONDAIRE.conflit }, { enLigne: true, enAttente: 0 }, 1, ''],
    ['panne du réseau', 'reseau', { ok: false, cause: 'horsLigne', message: MESSAGES_SECONDAIRE.horsLigne }, { enLigne: false, enAttente: 1 }, 0, ''],
    ['500 illisible', { statut: 500, brut: 'oups' }, { ok: false, cause: 'horsLigne', message: MESSAGES_SECONDAIRE.horsLigne }, { enLigne: false, enAttente: 1 }, 0, ''],
  ])('%s', async (_cas, reponse, attendu, banniereAttendue, conflits, messageRejoindre) => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences, session } = await connecte(poste);
    poste.prevoir('/api/wifi/mutate', reponse);
    const r = await controleur.soumettreChangement(changement);
    expect(r).toMatchObject(attendu);
    expect(banniere(controleur)).toEqual(banniereAttendue);
    expect(lireConflitsWifi(preferences)).toHaveLength(conflits);
    expect(controleur.lire().messageRejoindre).toBe(messageRejoindre);
    // La requête porte l'op_uuid de la fiche, la version de base, force faux et le jeton.
    expect(poste.mutations().at(-1)).toMatchObject({ op_uuid: 'op-fiche', base_version: 2, force: false, type: 'upsert', table: 'stocks' });
    expect(poste.recus.find((x) => x.chemin === '/api/wifi/mutate')?.auth).toBe('Bearer jeton-1');
    if (banniereAttendue === null) {
      expect(session.lire(CLE_JETON_SECONDAIRE)).toBeNull();
      // Le changement d'une session finie attend la prochaine connexion, il n'est pas perdu.
      expect(lireFile(preferences).map((m) => m.op_uuid)).toEqual(['op-fiche']);
    }
  });

  it('hors ligne : la fiche en attente reste visible dans la table partagée', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur } = await connecte(poste);
    poste.prevoir('/api/wifi/mutate', 'reseau', 'reseau');
    await controleur.soumettreChangement(changement);
    await controleur.soumettreChangement({ type: 'upsert', table: 'stocks', record: { id: 's2', designation: 'Vernis' }, base_version: null });
    expect(controleur.lire().tables.stocks!.map((f) => [f.id, f.designation])).toEqual([
      ['s2', 'Vernis'],
      ['s1', 'Contreplaqué'],
    ]);
    expect(banniere(controleur)).toEqual({ enLigne: false, enAttente: 2 });
  });

  it('sans jeton : rien ne part', async () => {
    const poste = fauxPoste();
    const { controleur } = appareil(poste);
    expect(await controleur.soumettreChangement(changement)).toEqual({ ok: false, message: 'Session Wi-Fi non active.' });
    expect(poste.recus).toEqual([]);
  });
});

describe('rafraîchissement, selon la réponse du poste', () => {
  it.each<[string, Reponse, { enLigne: boolean; enAttente: number } | null, string]>([
    ['200', SNAPSHOT_OK, { enLigne: true, enAttente: 0 }, ''],
    ['401 révoquée', { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, null, 'Session révoquée par le Propriétaire.'],
    ['401 sans JSON', { statut: 401, brut: '' }, null, 'Session expirée ou révoquée par le Propriétaire.'],
    ['403', { statut: 403, corps: { ok: false, erreur: 'Ce compte a été révoqué par le Propriétaire.' } }, null, 'Ce compte a été révoqué par le Propriétaire.'],
    ['panne du réseau', 'reseau', { enLigne: false, enAttente: 0 }, ''],
    ['200 illisible', { statut: 200, brut: '<html>' }, { enLigne: false, enAttente: 0 }, ''],
  ])('%s', async (_cas, reponse, attendu, message) => {
    const poste = fauxPoste();
    const { controleur } = await connecte(poste);
    poste.prevoir('/api/wifi/snapshot', reponse);
    await controleur.rafraichir();
    expect(banniere(controleur)).toEqual(attendu);
    expect(controleur.lire().messageRejoindre).toBe(message);
  });

  it('un rafraîchissement réussi après une panne remet en ligne', async () => {
    const poste = fauxPoste();
    const { controleur } = await connecte(poste);
    poste.prevoir('/api/wifi/snapshot', 'reseau', SNAPSHOT_OK);
    await controleur.rafraichir();
    expect(controleur.lire().enLigne).toBe(false);
    await controleur.rafraichir();
    expect(controleur.lire().enLigne).toBe(true);
  });
});

describe('rejeu de la file', () => {
  const enFile = (op: string, id: string): MutationWifi => ({ op_uuid: op, type: 'upsert', table: 'stocks', record: { id }, base_version: null, cree_le: '' });

  it('un enregistrement fait pendant le rejeu survit ; les réglées partent une seule fois', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK, '/api/wifi/mutate': { statut: 200, corps: { ok: true, revision: 9 } } });
    const { controleur, preferences } = await connecte(poste);
    ajouterALaFile(preferences, enFile('a', '1'));
    ajouterALaFile(preferences, enFile('b', '2'));
    let fait = false;
    poste.pendant((chemin) => {
      if (chemin === '/api/wifi/mutate' && !fait) {
        fait = true;
        // Enregistré hors ligne, pendant que le rejeu attend la réponse de « a ».
        ajouterALaFile(preferences, enFile('c', '3'));
      }
    });
    await controleur.rejouer();
    expect(lireFile(preferences).map((m) => m.op_uuid)).toEqual(['c']);
    expect(banniere(controleur)).toEqual({ enLigne: true, enAttente: 1 });
    await controleur.rejouer();
    expect(lireFile(preferences)).toEqual([]);
    expect(poste.mutations().map((m) => m.op_uuid)).toEqual(['a', 'b', 'c']);
    await controleur.rejouer();
    expect(poste.mutations()).toHaveLength(3);
  });

  it('trois en file, le réseau retombe au deuxième : le premier part, les deux autres restent', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await connecte(poste);
    for (const op of ['a', 'b', 'c']) ajouterALaFile(preferences, enFile(op, op));
    poste.prevoir('/api/wifi/mutate', { statut: 200, corps: { ok: true } }, 'reseau');
    await controleur.rejouer();
    expect(lireFile(preferences).map((m) => m.op_uuid)).toEqual(['b', 'c']);
    expect(banniere(controleur)).toEqual({ enLigne: false, enAttente: 2 });
  });

  it('403 (rôle) pendant le rejeu : la requête quitte la file sans message', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await connecte(poste);
    ajouterALaFile(preferences, enFile('a', '1'));
    poste.prevoir('/api/wifi/mutate', { statut: 403, corps: { ok: false, erreur: 'Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.' } });
    await controleur.rejouer();
    expect(lireFile(preferences)).toEqual([]);
    expect(controleur.lire().messageRejoindre).toBe('');
  });

  it('401 pendant le rejeu : session finie, les réglées parties, le reste gardé', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await connecte(poste);
    for (const op of ['a', 'b']) ajouterALaFile(preferences, enFile(op, op));
    poste.prevoir('/api/wifi/mutate', { statut: 200, corps: { ok: true } }, { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } });
    await controleur.rejouer();
    expect(lireFile(preferences).map((m) => m.op_uuid)).toEqual(['b']);
    expect(banniere(controleur)).toBeNull();
    expect(controleur.lire().messageRejoindre).toBe('Session révoquée par le Propriétaire.');
  });

  it('409 pendant le rejeu : la requête quitte la file, son conflit est gardé et relu au rechargement', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const preferences = stockageMemoire();
    const { controleur } = await connecte(poste, preferences);
    ajouterALaFile(preferences, { ...enFile('a', 's1'), record: { id: 's1', designation: 'Ma version' } });
    poste.prevoir('/api/wifi/mutate', { statut: 409, corps: { ok: false, conflit: true, current: { id: 's1', designation: 'Version du poste', version_enregistrement: 4 } } });
    await controleur.rejouer();
    expect(lireFile(preferences)).toEqual([]);
    expect(controleur.lire().conflits).toEqual([
      { id: 's1', table: 'stocks', local: { id: 's1', designation: 'Ma version' }, distant: { id: 's1', designation: 'Version du poste', version_enregistrement: 4 }, source: 'wifi' },
    ]);
    // Rechargement de la page : un contrôleur neuf sur les mêmes préférences.
    const recharge = appareil(fauxPoste(), preferences).controleur;
    expect(recharge.lire().conflits).toHaveLength(1);
    expect(JSON.parse(preferences.lire(CLE_CONFLITS_WIFI)!)).toHaveLength(1);
  });
});

describe('choix dans la boîte des conflits Wi-Fi', () => {
  async function avecConflit(poste: ReturnType<typeof fauxPoste>) {
    const a = await connecte(poste);
    poste.prevoir('/api/wifi/mutate', { statut: 409, corps: { ok: false, conflit: true, current: { id: 's1', designation: 'Poste', version_enregistrement: 7 } } });
    await a.controleur.soumettreChangement(changement);
    // Un changement plus ancien de la même fiche attend aussi.
    ajouterALaFile(a.preferences, { op_uuid: 'vieux', type: 'upsert', table: 'stocks', record: { id: 's1' }, cree_le: '' });
    return a;
  }

  it('garder ma version hors ligne : mise en file avec la version distante pour base, conflit retiré', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await avecConflit(poste);
    poste.prevoir('/api/wifi/mutate', 'reseau');
    const r = await controleur.resoudreConflit('stocks', 's1', 'local');
    expect(r).toEqual({ ok: true, valeur: { resolu: true, message: '', conflits: [] } });
    expect(poste.mutations().at(-1)).toMatchObject({ force: true, base_version: 7, record: changement.record });
    const file = lireFile(preferences);
    expect(file.map((m) => [m.record?.designation, m.base_version])).toEqual([['Contreplaqué', 7]]);
    expect(lireConflitsWifi(preferences)).toEqual([]);
    expect(banniere(controleur)).toEqual({ enLigne: false, enAttente: 1 });
  });

  it('garder ma version en ligne : envoyée forcée, rien en file', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await avecConflit(poste);
    poste.prevoir('/api/wifi/mutate', { statut: 200, corps: { ok: true, record: { id: 's1' } } });
    await controleur.resoudreConflit('stocks', 's1', 'local');
    expect(lireFile(preferences)).toEqual([]);
    expect(controleur.lire().conflits).toEqual([]);
  });

  it('prendre la version distante : rien n’est envoyé, la file de la fiche est vidée', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await avecConflit(poste);
    const avant = poste.mutations().length;
    await controleur.resoudreConflit('stocks', 's1', 'distant');
    expect(poste.mutations()).toHaveLength(avant);
    expect(lireFile(preferences)).toEqual([]);
    expect(lireConflitsWifi(preferences)).toEqual([]);
  });

  it('session révoquée au moment du choix : le conflit reste gardé', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const { controleur, preferences } = await avecConflit(poste);
    poste.prevoir('/api/wifi/mutate', { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } });
    const r = await controleur.resoudreConflit('stocks', 's1', 'local');
    expect(r.ok).toBe(false);
    expect(lireConflitsWifi(preferences)).toHaveLength(1);
    expect(banniere(controleur)).toBeNull();
  });
});

describe('démarrage avec un jeton gardé', () => {
  it('jeton refusé : oublié, son message devient celui de l’écran « Rejoindre »', async () => {
    const poste = fauxPoste();
    const { controleur, session } = appareil(poste);
    session.ecrire(CLE_JETON_SECONDAIRE, 'vieux');
    poste.prevoir('/api/wifi/snapshot', { statut: 401, corps: { ok: false, erreur: 'Session inconnue ou expirée.' } });
    await controleur.demarrer();
    expect(session.lire(CLE_JETON_SECONDAIRE)).toBeNull();
    expect(controleur.lire()).toMatchObject({ compte: null, messageRejoindre: 'Session inconnue ou expirée.' });
  });

  it('l’identifiant de la session reste pour l’écran « Rejoindre » après sa fin, même au rechargement de la fenêtre', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK });
    const a = await connecte(poste);
    expect(a.controleur.lire().identifiantRejoindre).toBe('awa');
    a.controleur.finirSession('Session révoquée par le Propriétaire.');
    expect(a.controleur.lire()).toMatchObject({ compte: null, identifiantRejoindre: 'awa' });
    expect(a.session.lire(CLE_JETON_SECONDAIRE)).toBeNull();
    const recharge = appareil(fauxPoste(), stockageMemoire(), a.session);
    await recharge.controleur.demarrer();
    expect(recharge.controleur.lire().identifiantRejoindre).toBe('awa');
  });

  it('la file survit à une déconnexion et au changement de compte', async () => {
    const poste = fauxPoste({ '/api/wifi/snapshot': SNAPSHOT_OK, '/api/wifi/logout': { statut: 200, corps: { ok: true } } });
    const preferences = stockageMemoire();
    const { controleur } = await connecte(poste, preferences);
    poste.prevoir('/api/wifi/mutate', 'reseau');
    await controleur.soumettreChangement(changement);
    controleur.deconnecter(MESSAGES_SECONDAIRE.deconnexion);
    expect(controleur.lire().messageRejoindre).toBe("Vous avez été déconnecté de l'équipe.");
    expect(JSON.parse(preferences.lire(CLE_FILE_HORS_LIGNE)!)).toHaveLength(1);
  });
});

describe('rafraîchissement depuis la révision tenue', () => {
  it('demande les seuls changements, les pose sur les tables reçues et garde la structure quand rien ne change', async () => {
    const poste = fauxPoste();
    const { controleur } = await connecte(poste);
    poste.prevoir(
      '/api/wifi/snapshot',
      { statut: 200, corps: { ok: true, revision: 3, inchange: true } },
      { statut: 200, corps: { ok: true, revision: 5, depuis: 3, compte: COMPTE, fiches: { stocks: [{ id: 's2' }] }, supprimees: { stocks: ['s1'] } } },
      SNAPSHOT_OK,
    );
    await controleur.rafraichir();
    expect(controleur.lire().structure.nomOrganisme).toBe('Atelier');
    expect(controleur.lire().tables.stocks).toEqual([{ id: 's1', version_enregistrement: 2 }]);
    await controleur.rafraichir();
    expect(controleur.lire().tables.stocks).toEqual([{ id: 's2' }]);
    expect(controleur.lire().enLigne).toBe(true);
    // Une fin de session oublie la révision : la session suivante repart de l'instantané entier.
    controleur.finirSession('fin');
    await controleur.connecte('jeton-2', controleur.lire().compte ?? (COMPTE as never), {});
    const cibles = poste.recus.filter((r) => r.chemin === '/api/wifi/snapshot').map((r) => r.cible);
    expect(cibles).toEqual(['/api/wifi/snapshot', '/api/wifi/snapshot?depuis=3', '/api/wifi/snapshot?depuis=3', '/api/wifi/snapshot']);
    expect(controleur.lire().tables.stocks).toEqual([{ id: 's1', version_enregistrement: 2 }]);
  });
});

import { describe, expect, it, vi } from 'vitest';
import { creerSourcePont, ETAPE_VERIFICATION_JOURNAL, lireAdresseIpv4, MESSAGE_SESSION_VERROUILLEE, TAILLE_MAX_LOT, TAILLE_PAGE_LECTURE } from '@/shared/donnees/source-donnees';
import { lireCompteurs, lireEntreesJournal, lireEtatServeurWifi, lireVerificationJournal } from '@/shared/donnees/formes';
import type { Pont } from '@/shared/pont/pont';
import type { Resultat } from '@/shared/resultat';

function pontRepondant(reponse: Resultat<unknown>) {
  const appeler = vi.fn(async () => reponse);
  return { pont: { present: () => true, appeler } as unknown as Pont, appeler };
}

const compte = { id: 'a', identifiant: 'Patron', role: 'proprietaire', actif: true, nom_complet: 'Patron', cree_le: '' };
const session = { compte, verrouille: false, raison: '', droits: {} };

describe('creerSourcePont', () => {
  it.each([
    ['etatDemarrage', [], 'etat_demarrage', {}],
    ['deverrouiller', ['patron', '123456'], 'deverrouiller', { identifiant: 'patron', pin: '123456' }],
    ['verrouiller', ['inactivite'], 'verrouiller', { motif: 'inactivite' }],
    ['compteursAccueil', [], 'compteurs_accueil', {}],
    ['genererExemples', [], 'generer_exemples', {}],
    ['lireJournalRecent', [], 'lire_journal_recent', {}],
    ['verifierJournal', [], 'verifier_journal', { limite: ETAPE_VERIFICATION_JOURNAL }],
    ['etatServeurWifi', [], 'etat_serveur_wifi', {}],
    ['comptesEquipe', [], 'liste_comptes', {}],
    ['listeInvitations', [], 'liste_invitations', {}],
    [
      'creerCollaborateur',
      [{ nomComplet: 'Awa', identifiant: 'awa', motDePasse: 'secret1', pin: '123456', role: 'lecteur', telephoneWhatsapp: '+242 06' }, 'http://10.0.0.2:47820'],
      'creer_collaborateur',
      { nomComplet: 'Awa', identifiant: 'awa', motDePasse: 'secret1', pin: '123456', role: 'lecteur', telephoneWhatsapp: '+242 06', baseAdresse: 'http://10.0.0.2:47820' },
    ],
    ['inviterCollaborateur', ['c1', 'http://h:1'], 'inviter_collaborateur', { compteId: 'c1', baseAdresse: 'http://h:1' }],
    ['definirActifCollaborateur', ['c1', false], 'definir_actif_collaborateur', { compteId: 'c1', actif: false }],
    ['validerCodeInvitation', ['012345'], 'valider_code_invitation', { code: '012345' }],
    ['qrCodeSvg', ['http://h/x', 200], 'qr_code_svg', { texte: 'http://h/x', taille: 200 }],
    ['lireTable', ['stocks', true], 'lire_table_module', { table: 'stocks', formation: true, limite: TAILLE_PAGE_LECTURE }],
    ['enregistrerFiche', ['stocks', { a: 1 }, false], 'enregistrer_fiche', { table: 'stocks', fiche: { a: 1 }, formation: false }],
    ['enregistrerFiches', ['stocks', [{ a: 1 }], true], 'enregistrer_fiches', { table: 'stocks', fiches: [{ a: 1 }], formation: true }],
    ['supprimerFiches', ['stocks', ['x']], 'supprimer_fiches', { table: 'stocks', ids: ['x'] }],
    ['exporterPaquetSync', [], 'exporter_paquet_sync', {}],
    ['importerPaquetSync', ['{"tables":{}}'], 'importer_paquet_sync', { texte: '{"tables":{}}' }],
    ['conflitsSync', [], 'conflits_sync', {}],
    ['resoudreConflitSync', ['stocks', 'f1', 'local'], 'resoudre_conflit_sync', { table: 'stocks', id: 'f1', choix: 'local' }],
    ['reporterConflitsSync', [], 'reporter_conflits_sync', {}],
  ] as const)('%s appelle %s', async (methode, args, commande, attendus) => {
    const { pont, appeler } = pontRepondant({ ok: false, message: 'refusé' });
    const source = creerSourcePont(pont);
    const r = await (source[methode] as (...a: unknown[]) => Promise<Resultat<unknown>>)(...args);
    expect(appeler).toHaveBeenCalledWith(commande, attendus);
    // L'échec du cœur revient tel quel, message compris.
    expect(r).toEqual({ ok: false, message: 'refusé' });
  });

  it('lit une table page après page, chaque fiche une fois, et échoue sur une page refusée ou mal formée', async () => {
    // Trois pages ; « b » écrite entre deux lectures reparaît dans la deuxième.
    const pages: Record<string, unknown> = {
      '': { fiches: [{ id: 'a' }, { id: 'b' }], suite: '2|x' },
      '2|x': { fiches: [{ id: 'b' }, { id: 'c' }], suite: '5|y' },
      '5|y': { fiches: [{ id: 'd' }], suite: null },
    };
    const appeler = vi.fn(async (_c: string, args: Record<string, unknown>) => ({ ok: true, valeur: pages[String(args.apres ?? '')] }));
    const source = creerSourcePont({ present: () => true, appeler } as unknown as Pont);
    expect(await source.lireTable('stocks', false)).toEqual({ ok: true, valeur: [{ id: 'a' }, { id: 'b' }, { id: 'c' }, { id: 'd' }] });
    expect(appeler.mock.calls.map((c) => c[1].apres)).toEqual([undefined, '2|x', '5|y']);

    // Révision : portée par la première page, rendue au cœur pour ne rien relire d'inchangé.
    pages[''] = { fiches: [{ id: 'a' }], suite: null, revision: 'e:7' };
    expect(await source.lireTableSiChangee?.('stocks', false, null)).toEqual({ ok: true, valeur: { inchangee: false, fiches: [{ id: 'a' }], revision: 'e:7' } });
    const inchange = vi.fn(async () => ({ ok: true, valeur: { inchange: true, revision: 'e:7' } }));
    const source2 = creerSourcePont({ present: () => true, appeler: inchange } as unknown as Pont);
    expect(await source2.lireTableSiChangee?.('stocks', true, 'e:7')).toEqual({ ok: true, valeur: { inchangee: true } });
    expect(inchange).toHaveBeenCalledWith('lire_table_module', { table: 'stocks', formation: true, limite: TAILLE_PAGE_LECTURE, siRevision: 'e:7' });

    pages[''] = { fiches: [{ id: 'a' }, { id: 'b' }], suite: '2|x' };
    pages['5|y'] = { fiches: 'non', suite: null };
    expect(await source.lireTable('stocks', false)).toEqual({ ok: false, message: "Réponse inattendue du cœur de l'application à « lire_table_module »." });
  });

  it('vérifie le journal par étapes, reprise rendue telle quelle, progression annoncée après chaque étape', async () => {
    const etapes = [
      { intact: true, total: 100_000, reprise: { index: 100_000, jeton: 'a' } },
      { intact: false, total: 200_000, anomalieIndex: 150_000, reprise: { index: 200_000, jeton: 'b' } },
      { intact: false, total: 230_000, anomalieIndex: 150_000, reprise: null },
    ];
    const appeler = vi.fn(async () => ({ ok: true, valeur: etapes[appeler.mock.calls.length - 1] }));
    const source = creerSourcePont({ present: () => true, appeler } as unknown as Pont);
    const vues: number[] = [];
    expect(await source.verifierJournal((n) => vues.push(n))).toEqual({ ok: true, valeur: { intact: false, total: 230_000, anomalieIndex: 150_000 } });
    expect(vues).toEqual([100_000, 200_000]);
    expect((appeler.mock.calls as unknown[][]).map((c) => c[1])).toEqual([
      { limite: ETAPE_VERIFICATION_JOURNAL },
      { limite: ETAPE_VERIFICATION_JOURNAL, reprise: { index: 100_000, jeton: 'a' } },
      { limite: ETAPE_VERIFICATION_JOURNAL, reprise: { index: 200_000, jeton: 'b' } },
    ]);
    // Une étape sans reprise lisible : réponse inattendue.
    const mal = creerSourcePont(pontRepondant({ ok: true, valeur: { intact: true, total: 3, reprise: 'x' } }).pont);
    expect(await mal.verifierJournal()).toEqual({ ok: false, message: "Réponse inattendue du cœur de l'application à « verifier_journal »." });
  });

  it('une réponse de forme inattendue devient un échec lisible', async () => {
    const source = creerSourcePont(pontRepondant({ ok: true, valeur: { verrouille: 'non' } }).pont);
    expect(await source.deverrouiller('x', '123456')).toEqual({ ok: false, message: "Réponse inattendue du cœur de l'application à « deverrouiller »." });
  });

  it('lit la session, le nombre d’exemples et la structure enregistrée', async () => {
    expect(await creerSourcePont(pontRepondant({ ok: true, valeur: session }).pont).verrouiller('manuel')).toMatchObject({ ok: true, valeur: { verrouille: false } });
    expect(await creerSourcePont(pontRepondant({ ok: true, valeur: { nb: 15 } }).pont).genererExemples()).toEqual({ ok: true, valeur: 15 });
    const r = await creerSourcePont(pontRepondant({ ok: true, valeur: { structure: { nomOrganisme: 'Atelier' } } }).pont).enregistrerStructure({} as never);
    expect(r).toMatchObject({ ok: true, valeur: { nomOrganisme: 'Atelier', villeSignature: 'Brazzaville' } });
  });

  it('fiches : objets seuls gardés, nombre supprimé du cœur ou, à défaut, celui des ids', async () => {
    const lire = creerSourcePont(pontRepondant({ ok: true, valeur: { fiches: [{ id: 'a' }, 3, null, ['b']], suite: null } }).pont);
    expect(await lire.lireTable('stocks', false)).toEqual({ ok: true, valeur: [{ id: 'a' }] });
    expect(await creerSourcePont(pontRepondant({ ok: true, valeur: { nb: 1 } }).pont).supprimerFiches('t', ['a', 'b'])).toEqual({ ok: true, valeur: 1 });
    expect(await creerSourcePont(pontRepondant({ ok: true, valeur: null }).pont).supprimerFiches('t', ['a', 'b'])).toEqual({ ok: true, valeur: 2 });
    expect(await creerSourcePont(pontRepondant({ ok: true, valeur: [] }).pont).enregistrerFiche('t', {}, false)).toMatchObject({ ok: false });
  });

  it('modification : la version lue part avec la fiche ; un conflit du cœur devient un échec « conflit »', async () => {
    const conflit = { table: 't', id: 'a', local: { id: 'a', p: 95000 }, distant: { id: 'a', p: 150000 }, source: 'poste' };
    const message = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
    const { pont, appeler } = pontRepondant({ ok: true, valeur: { conflit, message } });
    expect(await creerSourcePont(pont).enregistrerFiche('t', { id: 'a', p: 95000 }, false, 1)).toEqual({ ok: false, message, cause: 'conflit' });
    expect(appeler).toHaveBeenCalledWith('enregistrer_fiche', { table: 't', fiche: { id: 'a', p: 95000 }, formation: false, versionBase: 1 });
    // Une création n'a pas de version lue ; une fiche rendue reste un succès.
    const creation = pontRepondant({ ok: true, valeur: { id: 'b', version_enregistrement: 1 } });
    expect(await creerSourcePont(creation.pont).enregistrerFiche('t', { p: 1 }, false, 4)).toEqual({ ok: true, valeur: { id: 'b', version_enregistrement: 1 } });
    expect(creation.appeler).toHaveBeenCalledWith('enregistrer_fiche', { table: 't', fiche: { p: 1 }, formation: false });
    // Un conflit illisible est une réponse inattendue, jamais un succès.
    const illisible = creerSourcePont(pontRepondant({ ok: true, valeur: { conflit: { id: 'a' }, message } }).pont);
    expect(await illisible.enregistrerFiche('t', { id: 'a' }, false, 1)).toEqual({ ok: false, message: "Réponse inattendue du cœur de l'application à « enregistrer_fiche »." });
  });

  it.each([
    ['une entrée par fiche, dans l’ordre', { resultats: [{ fiche: { id: 'a' } }, { erreur: 'Quantité invalide' }] }, { ok: true, valeur: [{ ok: true, valeur: { id: 'a' } }, { ok: false, message: 'Quantité invalide' }] }],
    ['une entrée de moins', { resultats: [{ fiche: { id: 'a' } }] }, { ok: false, message: "Réponse inattendue du cœur de l'application à « enregistrer_fiches »." }],
    ['une entrée sans fiche ni erreur', { resultats: [{ fiche: { id: 'a' } }, { erreur: 3 }] }, { ok: false, message: "Réponse inattendue du cœur de l'application à « enregistrer_fiches »." }],
  ])('écriture par lots : %s', async (_cas, resultat, attendu) => {
    const source = creerSourcePont(pontRepondant({ ok: true, valeur: resultat }).pont);
    expect(await source.enregistrerFiches('t', [{ n: 1 }, { n: 2 }], false)).toEqual(attendu);
  });

  it('écriture par lots : un lot trop grand n’est pas envoyé', async () => {
    const { pont, appeler } = pontRepondant({ ok: true, valeur: { resultats: [] } });
    const r = await creerSourcePont(pont).enregistrerFiches('t', Array.from({ length: TAILLE_MAX_LOT + 1 }, () => ({})), false);
    expect(r.ok).toBe(false);
    expect(appeler).not.toHaveBeenCalled();
  });

  it('créer le Propriétaire transmet les valeurs brutes', async () => {
    const { pont, appeler } = pontRepondant({ ok: true, valeur: { compte, structure: {}, session } });
    const saisie = { identifiant: 'Patron', pin: '123456', paysCode: 'CG', nomOrganisme: ' ', villeSignature: '', signataireNom: '', signataireFonction: '' };
    const r = await creerSourcePont(pont).creerProprietaire(saisie);
    expect(appeler).toHaveBeenCalledWith('creer_proprietaire', saisie);
    expect(r.ok).toBe(true);
  });
});

describe('formes des réponses', () => {
  it('compteurs : entiers positifs seulement', () => {
    expect(lireCompteurs({ module1: 2, total: 2 })).toEqual({ module1: 2, total: 2 });
    expect(lireCompteurs({ module1: -1 })).toBeNull();
    expect(lireCompteurs({ module1: 1.5 })).toBeNull();
    expect(lireCompteurs([])).toBeNull();
  });

  it('journal : chaque entrée porte ses huit textes', () => {
    const e = { id: '1', horodatage: 'h', utilisateur: 'u', action: 'A', cible: 'c', details: 'd', hash_precedent: 'p', hash_courant: 'h2', autre: 1 };
    expect(lireEntreesJournal([e])).toEqual([{ id: '1', horodatage: 'h', utilisateur: 'u', action: 'A', cible: 'c', details: 'd', hash_precedent: 'p', hash_courant: 'h2' }]);
    expect(lireEntreesJournal([{ ...e, details: null }])).toBeNull();
    expect(lireEntreesJournal({})).toBeNull();
  });

  it.each([
    [{ intact: true, total: 3 }, { intact: true, total: 3 }],
    [{ intact: false, total: 3, anomalieIndex: 1 }, { intact: false, total: 3, anomalieIndex: 1 }],
    [{ intact: false, total: 3 }, null],
    [{ intact: 'oui', total: 3 }, null],
    [{ intact: true, total: -1 }, null],
  ])('vérification %j', (v, attendu) => {
    expect(lireVerificationJournal(v)).toEqual(attendu);
  });

  it('état du serveur : texte JSON, membres illisibles remplacés', () => {
    expect(lireEtatServeurWifi('{"actif":true,"port":"x","sessions":{}}')).toEqual({ actif: true, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0, changements: 0, erreur_echange: '' });
    expect(lireEtatServeurWifi('{"actif":true,"changements":12}')?.changements).toBe(12);
    expect(lireEtatServeurWifi('pas du json')).toBeNull();
    expect(lireEtatServeurWifi('[]')).toBeNull();
  });
});

describe('veille du verrouillage', () => {
  it.each([
    ['lecture d’une table', { ok: false, message: MESSAGE_SESSION_VERROUILLEE }, (s: ReturnType<typeof creerSourcePont>) => s.lireTable('stocks', false), [MESSAGE_SESSION_VERROUILLEE]],
    ['enregistrement', { ok: false, message: MESSAGE_SESSION_VERROUILLEE }, (s: ReturnType<typeof creerSourcePont>) => s.enregistrerFiche('stocks', {}, false), [MESSAGE_SESSION_VERROUILLEE]],
    ['écriture par lots', { ok: false, message: MESSAGE_SESSION_VERROUILLEE }, (s: ReturnType<typeof creerSourcePont>) => s.enregistrerFiches('stocks', [{}], false), [MESSAGE_SESSION_VERROUILLEE]],
    ['compteurs', { ok: false, message: MESSAGE_SESSION_VERROUILLEE }, (s: ReturnType<typeof creerSourcePont>) => s.compteursAccueil(), [MESSAGE_SESSION_VERROUILLEE]],
    // Un autre refus, même voisin, ne verrouille pas la fenêtre.
    ['refus de rôle', { ok: false, message: 'Rôle Lecteur : enregistrement refusé (lecture seule).' }, (s: ReturnType<typeof creerSourcePont>) => s.enregistrerFiche('stocks', {}, false), []],
    ['message voisin', { ok: false, message: 'Session verrouillée manuellement.' }, (s: ReturnType<typeof creerSourcePont>) => s.lireTable('stocks', false), []],
    ['réussite', { ok: true, valeur: [] }, (s: ReturnType<typeof creerSourcePont>) => s.lireTable('stocks', false), []],
  ] as const)('%s', async (_cas, reponse, appel, attendus) => {
    const source = creerSourcePont(pontRepondant(reponse).pont);
    const vus: string[] = [];
    source.observerVerrouillage?.((m) => vus.push(m));
    const r = await appel(source);
    expect(vus).toEqual(attendus);
    // Le résultat de l'écran reste celui du cœur.
    if (!reponse.ok) expect(r).toEqual({ ok: false, message: reponse.message });
  });

  it('désinscription : plus d’appel ; present reste synchrone', async () => {
    const source = creerSourcePont(pontRepondant({ ok: false, message: MESSAGE_SESSION_VERROUILLEE }).pont);
    const ecouteur = vi.fn();
    const fin = source.observerVerrouillage!(ecouteur);
    await source.genererExemples();
    fin();
    await source.genererExemples();
    expect(ecouteur).toHaveBeenCalledTimes(1);
    expect(source.present()).toBe(true);
  });
});

describe('adresse du réseau local lue du cœur', () => {
  it.each([
    [{ ip: '192.168.1.20' }, '192.168.1.20'],
    [{ ip: '256.1.1.1' }, null],
    [{ ip: '10.0.0' }, null],
    [{ ip: 'http://x' }, null],
    ['10.0.0.1', null],
  ])('%j → %s', (reponse, attendu) => {
    expect(lireAdresseIpv4(reponse)).toBe(attendu);
  });
});

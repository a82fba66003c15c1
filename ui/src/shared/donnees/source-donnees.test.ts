import { describe, expect, it, vi } from 'vitest';
import { creerSourcePont } from '@/shared/donnees/source-donnees';
import { lireCompteurs, lireEntreesJournal, lireEtatServeurWifi, lireVerificationJournal } from '@/shared/donnees/formes';
import type { Pont, ReponsePont } from '@/shared/pont/pont';

function pontRepondant(reponse: ReponsePont<unknown>) {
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
    ['verifierJournal', [], 'verifier_journal', {}],
    ['etatServeurWifi', [], 'etat_serveur_wifi', {}],
  ] as const)('%s appelle %s', async (methode, args, commande, attendus) => {
    const { pont, appeler } = pontRepondant({ ok: false, erreur: 'refusé' });
    const source = creerSourcePont(pont);
    const r = await (source[methode] as (...a: unknown[]) => Promise<ReponsePont<unknown>>)(...args);
    expect(appeler).toHaveBeenCalledWith(commande, attendus);
    // L'échec du cœur revient tel quel, message compris.
    expect(r).toEqual({ ok: false, erreur: 'refusé' });
  });

  it('une réponse de forme inattendue devient un échec lisible', async () => {
    const source = creerSourcePont(pontRepondant({ ok: true, resultat: { verrouille: 'non' } }).pont);
    expect(await source.deverrouiller('x', '123456')).toEqual({ ok: false, erreur: "Réponse inattendue du cœur de l'application à « deverrouiller »." });
  });

  it('lit la session, le nombre d’exemples et la structure enregistrée', async () => {
    expect(await creerSourcePont(pontRepondant({ ok: true, resultat: session }).pont).verrouiller('manuel')).toMatchObject({ ok: true, resultat: { verrouille: false } });
    expect(await creerSourcePont(pontRepondant({ ok: true, resultat: { nb: 15 } }).pont).genererExemples()).toEqual({ ok: true, resultat: 15 });
    const r = await creerSourcePont(pontRepondant({ ok: true, resultat: { structure: { nomOrganisme: 'Atelier' } } }).pont).enregistrerStructure({} as never);
    expect(r).toMatchObject({ ok: true, resultat: { nomOrganisme: 'Atelier', villeSignature: 'Brazzaville' } });
  });

  it('créer le Propriétaire transmet les valeurs brutes', async () => {
    const { pont, appeler } = pontRepondant({ ok: true, resultat: { compte, structure: {}, session } });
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
    expect(lireEtatServeurWifi('{"actif":true,"port":"x","sessions":{}}')).toEqual({ actif: true, ip: '127.0.0.1', port: 47820, url_base: '', sessions: [], revision: 0 });
    expect(lireEtatServeurWifi('pas du json')).toBeNull();
    expect(lireEtatServeurWifi('[]')).toBeNull();
  });
});

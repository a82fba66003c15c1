import { describe, expect, it } from 'vitest';
import { conclureDetection, doitInterrogerServeur, lireIndicesPage, type IndicesPage } from '@/features/demarrage/domain/detection-secondaire';

const indices = (v: Partial<IndicesPage>): IndicesPage => ({ invite: '', cheminRejoindre: false, metaWifi: false, pontPresent: false, ...v });

describe('lireIndicesPage', () => {
  it.each([
    [{ search: '', pathname: '/' }, { invite: '', cheminRejoindre: false }],
    [{ search: '?invite=%20483921%20', pathname: '/' }, { invite: '483921', cheminRejoindre: false }],
    [{ search: '?autre=1', pathname: '/rejoindre-equipe' }, { invite: '', cheminRejoindre: true }],
    [{ search: '?invite=', pathname: '/app/rejoindre-equipe/x' }, { invite: '', cheminRejoindre: true }],
  ])('%j', (adresse, attendu) => {
    expect(lireIndicesPage(adresse, true, false)).toEqual({ ...attendu, metaWifi: true, pontPresent: false });
  });
});

describe('doitInterrogerServeur', () => {
  it.each([
    ['poste : pont, ni chemin ni invitation', indices({ pontPresent: true, metaWifi: true }), false],
    ['poste ouvert sur /rejoindre-equipe', indices({ pontPresent: true, cheminRejoindre: true }), true],
    ['poste ouvert avec ?invite', indices({ pontPresent: true, invite: '123456' }), true],
    ['navigateur sans méta ni invitation', indices({}), false],
    ['page servie par le serveur local (méta)', indices({ metaWifi: true }), true],
    ['lien d’invitation sans méta', indices({ invite: '123456' }), true],
  ] as const)('%s → %s', (_cas, i, attendu) => {
    expect(doitInterrogerServeur(i)).toBe(attendu);
  });
});

describe('conclureDetection', () => {
  const meta = indices({ metaWifi: true });
  const invite = indices({ metaWifi: true, invite: '654321' });
  const principal = { mode_principal: true, app_nom: 'KORVAN Tavelor', app_version: '1.0.1', structure_nom: 'Atelier Bantu', revision: 7 };
  it.each([
    ['échec sans invitation', meta, { statut: 'echec' }, { estSecondaire: false }],
    ['échec avec invitation', invite, { statut: 'echec' }, { estSecondaire: true }],
    ['réponse non JSON, même avec invitation', invite, { statut: 'non-json' }, { estSecondaire: false }],
    ['JSON sans mode_principal', meta, { statut: 'json', corps: { ok: true } }, { estSecondaire: false }],
    ['JSON sans mode_principal, avec invitation', invite, { statut: 'json', corps: {} }, { estSecondaire: true }],
    ['mode_principal « true » en texte', meta, { statut: 'json', corps: { mode_principal: 'true' } }, { estSecondaire: false }],
    ['JSON null', meta, { statut: 'json', corps: null }, { estSecondaire: false }],
    ['mode principal', invite, { statut: 'json', corps: principal }, { estSecondaire: true, inviteParam: '654321', app_nom: 'KORVAN Tavelor', app_version: '1.0.1', structure_nom: 'Atelier Bantu', revision: 7 }],
    ['mode principal, membres de mauvais type ignorés', meta, { statut: 'json', corps: { mode_principal: true, revision: '7' } }, { estSecondaire: true, inviteParam: '' }],
  ] as const)('%s', (_cas, i, reponse, attendu) => {
    expect(conclureDetection(i, reponse)).toEqual(attendu);
  });
});

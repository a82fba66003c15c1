import { describe, expect, it } from 'vitest';
import {
  MESSAGES_REJOINDRE as M,
  chiffres,
  controlerApresSel,
  controlerAvantSel,
  lireReponseRejoindre,
  lireReponseSel,
  messageInvitationValidee,
  planEmpreintes,
  type SaisieConnexion,
} from '@/features/collaborateur/domain/saisie-rejoindre';

const base: SaisieConnexion = {
  identifiant: ' Awa ',
  mdp: 'depart1',
  pin: '246802',
  nouveauMdp: 'atelier-awa',
  confirmationMdp: 'atelier-awa',
  nouveauPin: '975310',
  confirmationPin: '975310',
};

describe('saisie des chiffres', () => {
  it.each([
    ['12a3-4 56', '123456'],
    ['1234567', '123456'],
    ['', ''],
    ['abc', ''],
    ['００1', '1'],
  ])('%s → %s', (v, attendu) => expect(chiffres(v)).toBe(attendu));
});

describe('contrôles de la connexion, dans l’ordre', () => {
  it.each<[string, Partial<SaisieConnexion>, boolean, boolean, string | null]>([
    ['identifiant vide', { identifiant: '   ' }, true, false, M.identifiantVide],
    ['PIN de 5 chiffres', { pin: '24680' }, true, false, M.pinInvalide],
  ])('avant le sel : %s', (_cas, modif, _a, _p, attendu) => {
    expect(controlerAvantSel({ ...base, ...modif })).toBe(attendu);
  });

  it.each<[string, Partial<SaisieConnexion>, boolean, boolean, string | null]>([
    ['mot de passe demandé et vide', { mdp: '' }, true, false, M.mdpVide],
    ['compte sans mot de passe', { mdp: '' }, false, false, null],
    ['accès ordinaire complet', {}, true, false, null],
    ['nouveau mot de passe de 5 caractères', { nouveauMdp: 'abcde', confirmationMdp: 'abcde' }, true, true, M.nouveauMdpCourt],
    ['six espaces acceptés', { nouveauMdp: '      ', confirmationMdp: '      ' }, true, true, null],
    ['confirmation différente', { confirmationMdp: 'autre-chose' }, true, true, M.confirmationMdp],
    ['nouveau mot de passe = initial', { nouveauMdp: 'depart1', confirmationMdp: 'depart1' }, true, true, M.mdpIdentique],
    ['même mot de passe sans mot de passe initial', { nouveauMdp: 'depart1', confirmationMdp: 'depart1' }, false, true, null],
    ['nouveau PIN de 5 chiffres', { nouveauPin: '97531', confirmationPin: '97531' }, true, true, M.nouveauPinInvalide],
    ['confirmation du PIN différente', { confirmationPin: '975311' }, true, true, M.confirmationPin],
    ['nouveau PIN = initial', { nouveauPin: '246802', confirmationPin: '246802' }, true, true, M.pinIdentique],
    ['premier accès complet', {}, true, true, null],
  ])('après le sel : %s', (_cas, modif, aMotDePasse, premierAcces, attendu) => {
    expect(controlerApresSel({ ...base, ...modif }, aMotDePasse, premierAcces)).toBe(attendu);
  });
});

describe('réponses du poste', () => {
  it('rejoindre : compte invité, ou message du poste, ou message par défaut', () => {
    expect(lireReponseRejoindre({ ok: true, identifiant: 'awa', nom_complet: 'Awa M', sel_hex: 'ab', a_mot_de_passe: true, premier_acces: true })).toEqual({
      ok: true,
      valeur: { identifiant: 'awa', nomComplet: 'Awa M', sel: 'ab', aMotDePasse: true, premierAcces: true },
    });
    expect(lireReponseRejoindre({ ok: false, erreur: 'Cette invitation a déjà été utilisée.' })).toEqual({ ok: false, message: 'Cette invitation a déjà été utilisée.' });
    expect(lireReponseRejoindre({ ok: true, identifiant: 'awa' })).toEqual({ ok: false, message: M.codeRefuse });
    expect(lireReponseSel({})).toEqual({ ok: false, message: M.compteIntrouvable });
  });

  it('message de l’invitation validée (nom complet, sinon identifiant)', () => {
    expect(messageInvitationValidee({ identifiant: 'awa', nomComplet: '', premierAcces: false })).toBe('Invitation validée pour awa. Saisissez vos identifiants.');
  });
});

describe('empreintes à calculer', () => {
  it('premier accès : quatre, les nouvelles avec un sel neuf ; accès ordinaire sans mot de passe : une', () => {
    const plan = planEmpreintes(base, 'sel', true, true, () => 'neuf');
    expect(plan).toEqual({ pin: ['246802', 'sel'], mdp: ['depart1', 'sel'], nouveauPin: ['975310', 'neuf'], nouveauMdp: ['atelier-awa', 'neuf'], nouveauSel: 'neuf' });
    expect(planEmpreintes(base, 'sel', false, false, () => 'neuf')).toEqual({ pin: ['246802', 'sel'], mdp: null, nouveauPin: null, nouveauMdp: null, nouveauSel: '' });
  });
});

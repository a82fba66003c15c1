import { describe, expect, it } from 'vitest';
import {
  MESSAGES_DEVERROUILLAGE as M,
  comptesProposes,
  controlerDeverrouillage,
  filtrerPin,
  statutPin,
} from '@/features/session/domain/saisie-deverrouillage';
import type { Compte } from '@/shared/comptes/compte';

const compte = (identifiant: string, actif = true): Compte => ({
  id: identifiant,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant,
  role: 'lecteur',
  actif,
  cree_le: '',
});
const comptes = [compte('Proprietaire'), compte('awa'), compte('revoque', false)];

describe('controlerDeverrouillage', () => {
  it.each([
    ['  ', '123456', M.identifiantVide],
    ['', '', M.identifiantVide],
    ['awa', '12345', M.pinInvalide],
    ['awa', '1234567', M.pinInvalide],
    ['awa', '12 456', M.pinInvalide],
    ['awa', '１２３４５６', M.pinInvalide],
    ['inconnu', '123456', M.introuvable],
    ['REVOQUE', '123456', M.revoque],
  ] as const)('%j / %j → %s', (identifiant, pin, message) => {
    expect(controlerDeverrouillage(identifiant, pin, comptes)).toEqual({ ok: false, message });
  });

  it.each([
    ['  PROPRIETAIRE ', 'proprietaire'],
    ['proprietaire', 'proprietaire'],
    ['Awa', 'awa'],
  ])('%j trouvé sans égard à la casse', (identifiant, normalise) => {
    expect(controlerDeverrouillage(identifiant, '000000', comptes)).toEqual({ ok: true, valeur: normalise });
  });
});

describe('écran de déverrouillage', () => {
  it.each([
    ['', ''],
    ['12a3', '123'],
    ['1234567', '123456'],
    ['٣٤٥', ''],
    ['0 0-0', '000'],
  ])('filtrerPin(%j) → %j', (saisie, attendu) => {
    expect(filtrerPin(saisie)).toBe(attendu);
  });

  it.each([
    [0, false, 'Saisissez vos 6 chiffres'],
    [1, false, '1 / 6 chiffres saisis'],
    [5, false, '5 / 6 chiffres saisis'],
    [6, false, 'PIN complet — prêt à déverrouiller'],
    [6, true, 'Vérification sécurisée…'],
  ] as const)('statutPin(%i, %s) → %s', (n, verif, texte) => {
    expect(statutPin(n, verif)).toBe(texte);
  });

  it.each([
    ['un actif parmi d’autres révoqués', [compte('x', false), compte('y')], ['y'], 'y'],
    ['plusieurs actifs : le premier', comptes, ['Proprietaire', 'awa'], 'Proprietaire'],
    ['aucun actif : le premier compte', [compte('x', false)], [], 'x'],
    ['aucun compte', [], [], ''],
  ] as const)('comptesProposes : %s', (_cas, liste, actifs, initial) => {
    const r = comptesProposes(liste);
    expect(r.actifs.map((c) => c.identifiant)).toEqual(actifs);
    expect(r.identifiantInitial).toBe(initial);
  });
});

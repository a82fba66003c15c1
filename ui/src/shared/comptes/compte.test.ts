import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT, fusionnerStructure, lireCompte, lireComptes, lireSessionCoeur } from '@/shared/comptes/compte';

const compte = {
  id: 'a1',
  identifiant: 'Proprietaire',
  nom_affiche: 'Proprietaire',
  nom_complet: 'Ama Loubaki',
  role: 'proprietaire',
  libelle_role: 'Propriétaire',
  actif: true,
  cree_le: '2026-01-02T03:04:05.000Z',
  a_mot_de_passe: false,
};

describe('lireCompte', () => {
  it('garde les champs publics', () => {
    expect(lireCompte(compte)).toEqual({
      id: 'a1',
      identifiant: 'Proprietaire',
      nom_affiche: 'Proprietaire',
      nom_complet: 'Ama Loubaki',
      role: 'proprietaire',
      actif: true,
      cree_le: '2026-01-02T03:04:05.000Z',
    });
  });

  it.each([
    ['actif "true" texte', { actif: 'true' }, { actif: false }],
    ['actif absent', { actif: undefined }, { actif: false }],
    ['nom complet vide : identifiant', { nom_complet: '' }, { nom_complet: 'Proprietaire' }],
  ] as const)('%s', (_cas, variation, attendu) => {
    expect(lireCompte({ ...compte, ...variation })).toMatchObject(attendu);
  });

  it.each([null, 'x', [], {}, { ...compte, id: '' }, { ...compte, id: 3 }, { ...compte, identifiant: null }, { ...compte, role: 1 }])(
    'refuse %j',
    (v) => {
      expect(lireCompte(v)).toBeNull();
    },
  );

  it('une liste avec un compte illisible est refusée entière', () => {
    expect(lireComptes([compte, {}])).toBeNull();
    expect(lireComptes([compte])).toHaveLength(1);
    expect(lireComptes({})).toBeNull();
  });
});

describe('lireSessionCoeur', () => {
  it.each([
    [{ compte: null, verrouille: false, raison: '' }, { compte: null, verrouille: false, raison: '' }],
    [{ compte, verrouille: true, raison: 'R', droits: {} }, { compte: lireCompte(compte), verrouille: true, raison: 'R' }],
    [{ compte, verrouille: false }, { compte: lireCompte(compte), verrouille: false, raison: '' }],
  ])('%j', (v, attendu) => {
    expect(lireSessionCoeur(v)).toEqual(attendu);
  });

  it.each([null, {}, { compte: null, verrouille: 'non' }, { compte: { id: 1 }, verrouille: false }])('refuse %j', (v) => {
    expect(lireSessionCoeur(v)).toBeNull();
  });
});

describe('fusionnerStructure', () => {
  it('sans structure : les défauts', () => {
    expect(fusionnerStructure(undefined)).toEqual(STRUCTURE_DEFAUT);
    expect(fusionnerStructure('x')).toEqual(STRUCTURE_DEFAUT);
  });

  it('les membres stockés recouvrent les défauts ; les autres types sont ignorés ; les extras gardés', () => {
    const s = fusionnerStructure({
      nomOrganisme: 'Menuiserie Mavoungou',
      afficherLogo: 'oui',
      niveaux: ['Atelier', 3],
      logoDataUrl: 'data:image/png;base64,AA==',
      __proto__: { piege: true },
    });
    expect(s.nomOrganisme).toBe('Menuiserie Mavoungou');
    expect(s.afficherLogo).toBe(false);
    expect(s.niveaux).toEqual(['Atelier']);
    expect(s.logoDataUrl).toBe('data:image/png;base64,AA==');
    expect(s.villeSignature).toBe('Brazzaville');
    expect((s as Record<string, unknown>).piege).toBeUndefined();
  });

  it('ne partage pas la liste des défauts', () => {
    fusionnerStructure({}).niveaux.push('x');
    expect(STRUCTURE_DEFAUT.niveaux).toEqual([]);
  });
});

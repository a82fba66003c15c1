import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import { lireListePays, PAYS, trouverPays } from '@/shared/comptes/pays';
import { choisirPays } from '@/features/parametres/domain/pays-structure';

const avant: Structure = { ...STRUCTURE_DEFAUT, niveaux: [], mentionsDroite: 'Mentions tapées à la main', nomOrganisme: 'Atelier Mbemba' };

describe('choix du pays', () => {
  it.each([
    ['SN', 'SN', 'FCFA', 'Sénégal\nDevise : FCFA (XOF)'],
    ['CD', 'CD', 'CDF', 'République démocratique du Congo\nDevise : CDF (CDF)'],
    ['GA', 'GA', 'FCFA', 'Gabon\nDevise : FCFA (XAF)'],
  ])('%s → code, devise affichée, mentions sur deux lignes', (code, paysCode, devise, mentions) => {
    const apres = choisirPays(avant, trouverPays(code));
    expect(apres).toEqual({ ...avant, paysCode, devise, mentionsDroite: mentions });
    expect(apres.mentionsDroite.split('\n')[1]).toBe(mentions.split('\n')[1]);
  });

  it('ne touche pas la structure reçue', () => {
    const copie = structuredClone(avant);
    choisirPays(avant, trouverPays('CD'));
    expect(avant).toEqual(copie);
  });
});

describe('lecture de « liste_pays »', () => {
  it('la table du cœur, telle quelle', () => {
    expect(lireListePays(PAYS.map((p) => ({ ...p, extra: 1 })))).toEqual(PAYS);
  });

  it.each([[null], [{}], [[]], [[{ nom: 'X', code: 'X', indicatif: '+1', devise: 'XAF' }]], [[{ nom: 1, code: 'X', indicatif: '+1', devise: 'XAF', deviseAffichee: 'F' }]], [['CG']]])(
    'refuse %j',
    (v) => {
      expect(lireListePays(v)).toBeNull();
    },
  );
});

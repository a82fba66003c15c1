import { describe, expect, it } from 'vitest';
import type { ChampModule } from '@/shared/modules/types';
import { estColonneMontant, texteCellule } from '@/features/modules/domain/colonne-montant';
import { estColonneCumulable } from '@/shared/modules/montant';

const champ = (cle: string, type: ChampModule['type']): ChampModule => ({ cle, libelle: cle, type, obligatoire: false, court: false, options: [] });

describe('estColonneMontant', () => {
  it.each([
    ['x', 'montant', true],
    ['montant_total', 'calcule', true],
    ['reste_a_payer', 'calcule', true],
    ['valeur_stock', 'calcule', true],
    ['cout_x', 'calcule', true],
    ['recette', 'calcule', true],
    ['marge_unitaire', 'calcule', true],
    ['solde', 'calcule', false],
    ['Montant_X', 'calcule', false],
    ['montant', 'entier', false],
  ] as const)('%s (%s) → %s', (cle, type, attendu) => {
    expect(estColonneMontant(champ(cle, type))).toBe(attendu);
  });

  it.each([
    ['montant_total', 'calcule', true],
    ['montant_verse', 'montant', true],
    ['valeur_stock', 'calcule', true],
    ['montant_entree', 'montant', true],
    ['prix_unitaire', 'montant', false],
    ['marge_unitaire', 'calcule', false],
    ['cout_revient', 'montant', false],
    ['taux_remise', 'montant', false],
    ['seuil_alerte', 'entier', false],
  ] as const)('cumulable : %s (%s) → %s', (cle, type, attendu) => {
    expect(estColonneCumulable(champ(cle, type))).toBe(attendu);
  });

  it('champ inconnu : non', () => {
    expect(estColonneMontant(undefined)).toBe(false);
  });
});

describe('texteCellule', () => {
  it.each([
    [champ('prix', 'montant'), 240000, '240 000 FCFA'],
    [champ('prix', 'montant'), undefined, '0 FCFA'],
    [champ('valeur_stock', 'calcule'), 1500.5, '1 501 FCFA'],
    [champ('marge_unitaire', 'calcule'), 105000, '105 000 FCFA'],
    [champ('quantite', 'entier'), 12000, '12000'],
    [champ('nom', 'texte'), undefined, ''],
    [champ('nom', 'texte'), 'Ngoma', 'Ngoma'],
    [undefined, true, 'true'],
  ])('%#', (c, valeur, attendu) => {
    expect(texteCellule(c, valeur, 'FCFA')).toBe(attendu);
  });
});

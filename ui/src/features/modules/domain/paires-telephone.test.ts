import { describe, expect, it } from 'vitest';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { ChampModule } from '@/shared/modules/types';
import { lignesTelephone } from '@/features/modules/domain/paires-telephone';

function champ(cle: string, partiel: Partial<ChampModule> = {}): ChampModule {
  return { cle, libelle: 'Nb', type: 'entier', obligatoire: false, court: false, options: [], ...partiel };
}

const cles = (lignes: ReturnType<typeof lignesTelephone>) => lignes.map((l) => l.map((c) => c.cle));

describe('formulaire téléphone', () => {
  it('avec FCFA, seules trois paires partagent une ligne dans les cinq modules', () => {
    const paires = modulesAtelier().flatMap((m) =>
      lignesTelephone(m.champs, 'FCFA')
        .filter((l) => l.length === 2)
        .map((l) => `${m.id}:${l.map((c) => c.cle).join('+')}`),
    );
    expect(paires).toEqual(['module2:marge_unitaire+delai_jours', 'module3:valeur_stock+statut', 'module5:numero_piece+date_operation']);
  });

  it('chaque champ apparaît une fois, dans l’ordre', () => {
    for (const m of modulesAtelier()) {
      expect(lignesTelephone(m.champs, 'FCFA').flat().map((c) => c.cle)).toEqual(m.champs.map((c) => c.cle));
    }
  });

  it.each([
    [['a', 'b', 'c'], [['a', 'b'], ['c']]],
    [['a', 'L', 'b'], [['a'], ['L'], ['b']]],
    [['L', 'a', 'b', 'c', 'd'], [['L'], ['a', 'b'], ['c', 'd']]],
    [['a', 'L', 'b', 'c'], [['a'], ['L'], ['b', 'c']]],
    [[], []],
  ])('%j → %j', (suite, attendu) => {
    // « L » : un champ trop large pour une demi-colonne.
    const champs = suite.map((cle) => (cle === 'L' ? champ(cle, { type: 'textarea', libelle: 'Notes' }) : champ(cle)));
    expect(cles(lignesTelephone(champs, 'FCFA'))).toEqual(attendu);
  });

  it('la devise change la largeur des montants', () => {
    const prix = champ('prix', { type: 'montant', libelle: 'Prix unitaire' });
    // « Prix unitaire (FCFA) » pèse 9,7 ; « Prix unitaire (F) » 7,66.
    expect(cles(lignesTelephone([prix, champ('n')], 'FCFA'))).toEqual([['prix'], ['n']]);
    expect(cles(lignesTelephone([prix, champ('n')], 'F'))).toEqual([['prix', 'n']]);
  });
});

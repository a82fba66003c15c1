import { describe, expect, it } from 'vitest';
import { evaluerCalculs } from '@/shared/modules/calculs';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';

describe('evaluerCalculs', () => {
  const module1 = trouverModule('module1') as ConfigModule;

  it('ne modifie pas la fiche reçue', () => {
    const fiche = Object.freeze({ quantite: 2, prix_unitaire: 100, montant_verse: 50 });
    const evaluee = evaluerCalculs(module1, fiche);
    expect(fiche).toEqual({ quantite: 2, prix_unitaire: 100, montant_verse: 50 });
    expect(evaluee).toEqual({ quantite: 2, prix_unitaire: 100, montant_verse: 50, montant_total: 200, reste_a_payer: 150 });
  });

  it('un calcul voit les champs calculés qui le précèdent', () => {
    // Module fictif : la valeur du stock relit un prix unitaire calculé juste avant.
    const m: ConfigModule = {
      ...module1,
      champs: [
        { cle: 'prix_unitaire', libelle: 'Marge', type: 'calcule', obligatoire: false, court: false, options: [], calcule: 'marge_unitaire' },
        { cle: 'valeur_stock', libelle: 'Valeur', type: 'calcule', obligatoire: false, court: false, options: [], calcule: 'valeur_stock' },
      ],
    };
    // prix_unitaire devient 999 − 30 = 969 ; puis valeur_stock = 2 × 969, et non 2 × 999.
    expect(evaluerCalculs(m, { cout_revient: 30, stock_actuel: 2, prix_unitaire: 999 })).toEqual({
      cout_revient: 30,
      stock_actuel: 2,
      prix_unitaire: 969,
      valeur_stock: 1938,
    });
  });
});

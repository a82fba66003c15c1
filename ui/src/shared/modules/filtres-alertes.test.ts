import { describe, expect, it } from 'vitest';
import {
  estFiltreAlerte,
  FILTRE_CE_MOIS,
  FILTRE_LIVRAISON_EN_RETARD,
  FILTRE_LIVRAISON_SOUS_7_JOURS,
  FILTRE_RESTE_A_PAYER,
  FILTRE_STOCK_BAS,
  filtrerParAlerte,
  filtresAlertes,
} from '@/shared/modules/filtres-alertes';
import { jourDeDate } from '@/shared/modules/jours';
import { modulesAtelier, trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';

const m = (id: string) => trouverModule(id) as ConfigModule;
const aujourdhui = jourDeDate('19/12/2026') as number;

describe('filtres d’alerte', () => {
  it('proposés aux seuls modules qui ont leurs champs, jamais confondus avec un statut', () => {
    expect(modulesAtelier().map((x) => filtresAlertes(x).map((f) => f.libelle))).toEqual([
      ['Livraison en retard', 'À livrer sous 7 jours', 'Reste à payer'],
      [],
      ['Stock bas'],
      [],
      ['Opérations de ce mois'],
    ]);
    for (const x of modulesAtelier()) for (const c of x.champs) for (const o of c.options ?? []) expect(estFiltreAlerte(o)).toBe(false);
  });

  it('gardent ce que dit leur libellé', () => {
    const commandes = [
      { id: 'r', date_livraison: '18/12/2026', statut: 'Vernissage & Finition', reste_a_payer: 10 },
      { id: 'l', date_livraison: '18/12/2026', statut: 'Livré & Soldé', reste_a_payer: 0 },
      { id: 's', date_livraison: '25/12/2026', statut: 'Devis validé / Débit bois', reste_a_payer: 0 },
      { id: 'p', date_livraison: '26/12/2026', statut: 'Devis validé / Débit bois' },
    ];
    const ids = (v: string) => filtrerParAlerte(m('module1'), commandes, v, aujourdhui).map((f) => f.id);
    expect(ids(FILTRE_LIVRAISON_EN_RETARD)).toEqual(['r']);
    expect(ids(FILTRE_LIVRAISON_SOUS_7_JOURS)).toEqual(['s']);
    expect(ids(FILTRE_RESTE_A_PAYER)).toEqual(['r']);
    expect(ids(FILTRE_STOCK_BAS)).toEqual([]);
    expect(filtrerParAlerte(m('module3'), [{ id: 'a', stock_actuel: 1, seuil_alerte: 2 }, { id: 'b', stock_actuel: 3, seuil_alerte: 2 }], FILTRE_STOCK_BAS, aujourdhui)).toHaveLength(1);
    expect(
      filtrerParAlerte(m('module5'), [{ date_operation: '01/12/2026' }, { date_operation: '30/11/2026' }, { date_operation: '' }], FILTRE_CE_MOIS, aujourdhui),
    ).toEqual([{ date_operation: '01/12/2026' }]);
  });
});

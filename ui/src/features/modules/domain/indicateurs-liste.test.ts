import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { texteNombreElements } from '@/features/modules/domain/entete-liste';
import { cartesIndicateurs, fichesIndicateurs } from '@/features/modules/domain/indicateurs-liste';
import { filtrerParRecherche } from '@/features/modules/domain/recherche';

const module1 = trouverModule('module1') as ConfigModule;
const module3 = trouverModule('module3') as ConfigModule;

const exemples3: ValeursFiche[] = module3.exemples.map((e, i) => ({ ...e, id: `ex${i}`, est_exemple: true, valeur_stock: 1000 * (i + 1) }));

describe('indicateurs sur les lignes visibles', () => {
  it('recherche iroko : un seul exemple visible, compté', () => {
    const visibles = filtrerParRecherche(exemples3, 'iroko');
    expect(visibles).toHaveLength(1);
    expect(texteNombreElements(visibles, true)).toBe('1 élément (exemples)');
    expect(cartesIndicateurs(module3, visibles, 'FCFA')).toEqual([
      { libelle: 'Valeur totale du stock', valeur: 1000, texte: '1 000 FCFA' },
      { libelle: 'Stocks Bois (Disponible)', valeur: 1, texte: '1' },
      { libelle: 'Total stocks bois', valeur: 1, texte: '1' },
    ]);
  });

  it('dès qu’une vraie fiche est visible, les exemples sont ignorés', () => {
    const reelle = { id: 'r1', designation: 'Chevrons iroko', statut: 'Rupture', valeur_stock: 250000, est_exemple: false };
    const visibles = filtrerParRecherche([...exemples3, reelle], 'iroko');
    expect(visibles).toHaveLength(2);
    expect(texteNombreElements(visibles, true)).toBe('2 éléments');
    expect(fichesIndicateurs(visibles)).toEqual([reelle]);
    expect(cartesIndicateurs(module3, visibles, 'FCFA').map((c) => c.texte)).toEqual(['250 000 FCFA', '0', '1']);
  });

  it('liste vide : 0 FCFA et 0', () => {
    expect(cartesIndicateurs(module1, [], 'FCFA').map((c) => c.texte)).toEqual(['0 FCFA', '0 FCFA', '0', '0']);
  });

  it('statut « Annulée » : compté, mais hors des sommes', () => {
    const visibles = [
      { id: '1', statut: 'Annulée', montant_total: 500, reste_a_payer: 100 },
      { id: '2', statut: 'Devis validé / Débit bois', montant_total: 200, reste_a_payer: 50 },
    ];
    expect(cartesIndicateurs(module1, visibles, 'XAF').map((c) => c.texte)).toEqual(['200 XAF', '50 XAF', '1', '2']);
  });
});

describe('texteNombreElements', () => {
  it.each([
    [[], true, '0 élément'],
    [[{ est_exemple: true }], true, '1 élément (exemples)'],
    [[{ est_exemple: 1 }, { est_exemple: true }], true, '2 éléments (exemples)'],
    [[{ est_exemple: true }, { est_exemple: false }], true, '2 éléments'],
    [[{}], false, '1 élément · Lecture seule'],
    [[{ est_exemple: true }], false, '1 élément (exemples) · Lecture seule'],
    [[], false, '0 élément · Lecture seule'],
  ])('%j (écriture %s) → %j', (visibles, peutEcrire, attendu) => {
    expect(texteNombreElements(visibles, peutEcrire)).toBe(attendu);
  });
});

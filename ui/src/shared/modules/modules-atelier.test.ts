import { describe, expect, it } from 'vitest';
import { champStatut } from '@/shared/modules/champ-statut';
import { modulesAtelier, trouverModule, trouverModuleParTable } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';

describe('modulesAtelier', () => {
  it('les cinq modules dans l’ordre fixe, avec leurs tables', () => {
    const resume = modulesAtelier().map((m) => [m.id, m.nomCourt, m.icone, m.table, m.objetCentral]);
    expect(resume).toEqual([
      ['module1', 'Commandes & Devis', 'document', 'commandes_menuiserie', 'Commande menuiserie'],
      ['module2', 'Modèles & Tarifs', 'inventaire', 'catalogue_ouvrages', 'Ouvrage bois'],
      ['module3', 'Stocks Bois', 'inventaire', 'stock_bois_quincaillerie', 'Stock bois / matière'],
      ['module4', 'Apprentis & Clients', 'document', 'personnel_atelier', 'Apprenti / Contact'],
      ['module5', 'Caisse & Résultat', 'banque', 'caisse_menuiserie', 'Opération caisse'],
    ]);
    expect(trouverModule('module3')?.nom).toBe('Stocks planches, bois massif, vernis et quincaillerie');
  });

  it.each(modulesAtelier().map((m) => [m.id, m] as const))('%s : recherche, statut, documents, exemples', (id, m) => {
    expect(trouverModule(id)).toBe(m);
    expect(trouverModuleParTable(m.table)).toBe(m);
    expect(champStatut(m)?.cle).toBe('statut');
    expect(m.colonnes).toHaveLength(6);
    expect(m.documents).toHaveLength(1);
    expect(m.documents[0]).toMatchObject({ format: 'A4', signable: true });
    expect(m.exemples).toHaveLength(3);
    // Valeurs par défaut posées à la lecture.
    for (const champ of m.champs) {
      expect(typeof champ.obligatoire).toBe('boolean');
      expect(typeof champ.court).toBe('boolean');
      expect(Array.isArray(champ.options)).toBe(true);
    }
  });

  it('recherche inconnue', () => {
    expect(trouverModule('module6')).toBeUndefined();
    expect(trouverModule('')).toBeUndefined();
    expect(trouverModuleParTable('comptes')).toBeUndefined();
    expect(trouverModuleParTable('module1')).toBeUndefined();
  });

  it('générateurs et calculs référencés par nom', () => {
    const generes = modulesAtelier().flatMap((m) =>
      m.champs.filter((c) => c.auto).map((c) => `${m.id}.${c.cle}=${JSON.stringify(c.auto)}`),
    );
    expect(generes).toEqual([
      'module1.numero_commande={"nom":"code_numerotation","prefixe":"COM"}',
      'module1.date_commande={"nom":"date_du_jour"}',
      'module1.date_livraison={"nom":"date_du_jour"}',
      'module2.code_ouvrage={"nom":"code_numerotation","prefixe":"CAT"}',
      'module3.code_matiere={"nom":"code_numerotation","prefixe":"STO"}',
      'module4.code_fiche={"nom":"code_numerotation","prefixe":"PER"}',
      'module5.numero_piece={"nom":"code_numerotation","prefixe":"CAI"}',
      'module5.date_operation={"nom":"date_du_jour"}',
    ]);
    const calcules = modulesAtelier().flatMap((m) =>
      m.champs.filter((c) => c.type === 'calcule').map((c) => `${m.id}.${c.cle}=${c.calcule}`),
    );
    expect(calcules).toEqual([
      'module1.montant_total=total_commande',
      'module1.reste_a_payer=reste_a_payer',
      'module2.marge_unitaire=marge_unitaire',
      'module3.valeur_stock=valeur_stock',
    ]);
  });

  it('indicateurs en formules nommées', () => {
    const m5 = trouverModule('module5') as ConfigModule;
    expect(m5.indicateurs).toEqual([
      { libelle: 'Total entrée caisse', estMontant: true, formule: { nom: 'somme', champ: 'montant_entree' } },
      { libelle: 'Caisse & Résultat (Validé)', estMontant: false, formule: { nom: 'compte_statut', statut: 'Validé' } },
      { libelle: 'Total caisse & résultat', estMontant: false, formule: { nom: 'compte' } },
    ]);
    expect(trouverModule('module4')?.indicateurs.map((i) => i.libelle)).toEqual([
      "Apprentis & Clients (Actif à l'atelier)",
      'Total apprentis & clients',
    ]);
  });

  it('définitions figées', () => {
    const m1 = trouverModule('module1') as ConfigModule;
    expect(Object.isFrozen(m1)).toBe(true);
    expect(Object.isFrozen(m1.champs[0])).toBe(true);
    expect(Object.isFrozen(m1.exemples[0])).toBe(true);
    expect(() => {
      (m1.colonnes as string[]).push('x');
    }).toThrow(TypeError);
  });
});

describe('champStatut', () => {
  const base = trouverModule('module1') as ConfigModule;
  it('premier champ de type statut, ou aucun', () => {
    const sans: ConfigModule = { ...base, champs: base.champs.filter((c) => c.type !== 'statut') };
    expect(champStatut(sans)).toBeUndefined();
    const deux: ConfigModule = {
      ...base,
      champs: [{ cle: 'etat', libelle: 'État', type: 'statut', obligatoire: false, court: false, options: [] }, ...base.champs],
    };
    expect(champStatut(deux)?.cle).toBe('etat');
  });
});

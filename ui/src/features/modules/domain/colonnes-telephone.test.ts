import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { colonnesTelephone, enteteCourt } from '@/features/modules/domain/colonnes-telephone';
import { totauxTelephone } from '@/features/modules/domain/totaux-telephone';

const module = (id: string) => trouverModule(id) as ConfigModule;

describe('colonnes du téléphone des cinq modules', () => {
  it.each([
    ['module1', [['numero_commande', 'Réf.', false, 'left'], ['date_commande', 'Date', false, 'center'], ['montant_total', 'Total', true, 'right']]],
    ['module2', [['code_ouvrage', 'Code modèle', false, 'left'], ['designation', 'Nom modèle /', false, 'left'], ['cout_revient', 'Coût', true, 'right']]],
    ['module3', [['code_matiere', 'Code matière', false, 'left'], ['designation', 'Bois', false, 'left'], ['prix_unitaire', 'Prix', true, 'right']]],
    ['module4', [['code_fiche', 'Code fiche', false, 'left'], ['nom_complet', 'Nom / Raison', false, 'left'], ['statut', 'Statut', false, 'center']]],
    ['module5', [['numero_piece', 'Réf.', false, 'left'], ['date_operation', 'Date', false, 'center'], ['montant_entree', 'Entrée caisse', true, 'right']]],
  ])('%s', (id, attendu) => {
    expect(colonnesTelephone(module(id)).map((c) => [c.cle, c.entete, c.estArgent, c.alignement])).toEqual(attendu);
  });
});

describe('choix des colonnes', () => {
  const champ = (cle: string, type: ChampModule['type'] = 'texte'): ChampModule => ({
    cle, libelle: cle, type, obligatoire: false, court: false, options: [],
  });
  const fictif = (champs: ChampModule[]): ConfigModule => ({ ...module('module1'), champs, colonnes: champs.map((c) => c.cle) });
  const cles = (champs: ChampModule[]) => colonnesTelephone(fictif(champs)).map((c) => c.cle);

  it('statut : deux places ordinaires, statut en dernier', () => {
    expect(cles([champ('a'), champ('etat', 'statut'), champ('b'), champ('c')])).toEqual(['a', 'b', 'etat']);
  });

  it('argent et statut : l’argent remplace la dernière colonne prise', () => {
    expect(cles([champ('a'), champ('b'), champ('s', 'statut'), champ('prix', 'montant')])).toEqual(['a', 'prix', 's']);
  });

  it('argent avec une place libre : ajouté', () => {
    expect(cles([champ('a'), champ('somme', 'montant')])).toEqual(['a', 'somme']);
  });

  it('calcule : clé qui évoque une somme, sans moyenne ni pct', () => {
    expect(cles([champ('a'), champ('b'), champ('c'), champ('moyenne_prix', 'calcule'), champ('Solde_du', 'calcule')])).toEqual(['a', 'b', 'Solde_du']);
    expect(cles([champ('a'), champ('b'), champ('c'), champ('marge', 'calcule')])).toEqual(['a', 'b', 'c']);
  });

  it('un second montant pris comme colonne ordinaire reste une colonne argent', () => {
    const colonnes = colonnesTelephone(fictif([champ('a'), champ('m1', 'montant'), champ('m2', 'montant'), champ('b')]));
    expect(colonnes.map((c) => [c.cle, c.estArgent])).toEqual([['a', false], ['m2', true], ['m1', true]]);
  });

  it('une première colonne montant ou statut n’est ni argent ni reprise', () => {
    expect(colonnesTelephone(fictif([champ('m', 'montant'), champ('b'), champ('c'), champ('d')])).map((c) => [c.cle, c.estArgent])).toEqual([
      ['m', false], ['b', false], ['c', false],
    ]);
    expect(cles([champ('s', 'statut'), champ('b'), champ('c'), champ('d')])).toEqual(['s', 'b', 'c']);
  });

  it('entier à droite', () => {
    expect(colonnesTelephone(fictif([champ('a'), champ('n', 'entier')])).map((c) => c.alignement)).toEqual(['left', 'right']);
  });
});

describe('enteteCourt', () => {
  it.each([
    ['Immatriculation du véhicule', 'Véhicule'],
    ['Numéro de lot', 'Réf.'],
    ['NUMERO', 'Réf.'],
    ['Pièce n° 4', 'Réf.'],
    ['Catégorie (famille)', 'Cat.'],
    ['Conducteur principal', 'Conducteur'],
    ['Statut du dossier', 'Statut'],
    ['Date de pose', 'Date'],
    ['Montant réellement versé', 'Versé'],
    ['Montant attendu', 'Attendu'],
    ['Reste à verser', 'Arriéré'],
    ['Reste a verser', 'Arriéré'],
    ['Total des arriérés', 'Arriéré'],
    ['Solde client', 'Solde'],
    ['Coût total (FCFA)', 'Coût'],
    ['Cout total', 'Coût'],
    ['Montant payé', 'Montant'],
    ['Prix unitaire', 'Prix'],
    ['Entrée caisse', 'Entrée caisse'],
    ['Total commande', 'Total'],
    ['Nom / Raison sociale', 'Nom / Raison'],
    ['Bois / Vernis / Quincaillerie', 'Bois'],
    ['Désignationtrèslongue du bien', 'Désignationt'],
    ['Valeur (FCFA)', 'Valeur'],
  ])('%j → %j', (libelle, attendu) => {
    expect(enteteCourt(libelle)).toBe(attendu);
  });
});

describe('totauxTelephone', () => {
  const colonnes1 = colonnesTelephone(module('module1'));

  it('Total (3) et la somme des montants au format monétaire', () => {
    const visibles = [{ montant_total: 240000 }, { montant_total: 340000 }, { montant_total: 310000 }];
    expect(totauxTelephone(colonnes1, visibles, 'FCFA')).toEqual({ libelle: 'Total (3)', montants: { montant_total: '890 000 FCFA' } });
  });

  it('absent = 0, non numérique ignoré, arrondi à deux décimales puis format monétaire', () => {
    const visibles = [{ montant_total: 0.004 }, {}, { montant_total: 'abc' }, { montant_total: 1.5 }, { montant_total: 0.001 }];
    expect(totauxTelephone(colonnes1, visibles, 'FCFA')).toEqual({ libelle: 'Total (5)', montants: { montant_total: '2 FCFA' } });
  });

  it('rien sans ligne visible ni colonne argent', () => {
    expect(totauxTelephone(colonnes1, [], 'FCFA')).toBeNull();
    expect(totauxTelephone(colonnesTelephone(module('module4')), [{}], 'FCFA')).toBeNull();
  });

  it('un prix ou un coût à l’unité n’est jamais additionné', () => {
    const visibles = [{ prix_unitaire: 4000, cout_revient: 60000 }, { prix_unitaire: 2000, cout_revient: 10000 }];
    expect(totauxTelephone(colonnesTelephone(module('module3')), visibles, 'FCFA')).toBeNull();
    expect(totauxTelephone(colonnesTelephone(module('module2')), visibles, 'FCFA')).toBeNull();
  });
});

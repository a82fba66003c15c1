import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { disposerFormulaire, largeursRangee, profilChamp } from '@/features/modules/domain/disposition-formulaire';

function champ(partiel: Partial<ChampModule>): ChampModule {
  return { cle: 'c', libelle: 'Libellé', type: 'texte', obligatoire: false, court: false, options: [], ...partiel };
}

// Rangées attendues sur écran large : [clé, largeur] par champ.
const RANGEES: Readonly<Record<string, [string, number][][]>> = {
  module1: [
    [['numero_commande', 20], ['date_commande', 20], ['date_livraison', 20], ['nom_client', 40]],
    [['ouvrage_bois', 38], ['essence_bois', 25], ['quantite', 12], ['prix_unitaire', 25]],
    [['montant_total', 34], ['montant_verse', 33], ['reste_a_payer', 33]],
    [['mode_paiement', 50], ['statut', 50]],
    [['observations', 100]],
  ],
  module2: [
    [['code_ouvrage', 22], ['designation', 45], ['categorie', 33]],
    [['cout_revient', 34], ['prix_unitaire', 33], ['marge_unitaire', 33]],
    [['delai_jours', 33], ['statut', 67]],
    [['observations', 100]],
  ],
  module3: [
    [['code_matiere', 20], ['designation', 40], ['categorie', 30], ['stock_actuel', 10]],
    [['seuil_alerte', 14], ['prix_unitaire', 29], ['valeur_stock', 29], ['statut', 28]],
    [['observations', 100]],
  ],
  module4: [
    [['code_fiche', 22], ['nom_complet', 45], ['role_categorie', 33]],
    [['telephone', 25], ['specialite_quartier', 25], ['remuneration_info', 25], ['statut', 25]],
    [['observations', 100]],
  ],
  module5: [
    [['numero_piece', 29], ['date_operation', 28], ['type_operation', 43]],
    [['libelle_operation', 50], ['mode_paiement', 25], ['montant_entree', 25]],
    [['montant_sortie', 50], ['statut', 50]],
    [['observations', 100]],
  ],
};

describe('disposition des cinq modules sur écran large', () => {
  it.each(Object.entries(RANGEES))('%s', (id, attendu) => {
    const rangees = disposerFormulaire((trouverModule(id) as ConfigModule).champs);
    expect(rangees.map((r) => r.map((c) => [c.champ.cle, c.largeur]))).toEqual(attendu);
  });

  it('poids du module 1', () => {
    const rangees = disposerFormulaire((trouverModule('module1') as ConfigModule).champs);
    expect(rangees.map((r) => r.map((c) => c.poids))).toEqual([[20, 20, 20, 40], [30, 20, 10, 20], [20, 20, 20], [20, 20], [100]]);
  });
});

describe('profilChamp', () => {
  it.each([
    [{ type: 'textarea' as const, cle: 'x' }, 'pleine_largeur', 100],
    [{ cle: 'Commentaires_client' }, 'pleine_largeur', 100],
    [{ cle: 'seuil_alerte', type: 'montant' as const }, 'compact', 10],
    [{ cle: 'nb_lits' }, 'compact', 10],
    [{ cle: 'nombre_x' }, 'compact', 10],
    [{ cle: 'x', libelle: 'Âge du client' }, 'compact', 10],
    [{ cle: 'x', libelle: 'Garage' }, 'genereux', 30],
    [{ cle: 'x', type: 'entier' as const }, 'compact', 10],
    [{ cle: 'montant_x', type: 'entier' as const }, 'genereux', 30],
    [{ cle: 'annee_naissance', type: 'entier' as const }, 'genereux', 30],
    [{ cle: 'prix', type: 'entier' as const, court: true }, 'modere', 20],
    [{ cle: 'x', type: 'date' as const }, 'modere', 20],
    [{ cle: 'x', type: 'montant' as const }, 'modere', 20],
    [{ cle: 'x', type: 'calcule' as const }, 'modere', 20],
    [{ cle: 'x', type: 'statut' as const, options: ['a'.repeat(40)] }, 'modere', 20],
    [{ cle: 'code' }, 'modere', 20],
    [{ cle: 'REF_client' }, 'modere', 20],
    // Ni clé d'identifiant exacte ni préfixe « numero_ », mais le fragment court « numero ».
    [{ cle: 'numerotation' }, 'modere', 20],
    [{ cle: 'x', type: 'select' as const, options: ['a'.repeat(24)] }, 'modere', 20],
    [{ cle: 'x', type: 'select' as const, options: ['a'.repeat(25)] }, 'genereux', 30],
    [{ cle: 'categorie', type: 'select' as const, options: ['a'] }, 'genereux', 30],
    [{ cle: 'designation' }, 'etendu', 40],
    [{ cle: 'x', libelle: 'Nom complet du tuteur' }, 'etendu', 40],
    [{ cle: 'fournisseur' }, 'genereux', 30],
    [{ cle: 'x', libelle: 'Adresse' }, 'genereux', 30],
    [{ cle: 'quartier' }, 'modere', 20],
    [{ cle: 'x', libelle: 'Localité' }, 'modere', 20],
    [{ cle: 'x', libelle: 'Téléphone fixe' }, 'modere', 20],
    [{ cle: 'x', court: true }, 'modere', 20],
    [{ cle: 'x' }, 'genereux', 30],
  ])('%j → %s %i', (partiel, profil, poids) => {
    expect(profilChamp(champ(partiel))).toEqual({ profil, poids });
  });
});

describe('largeursRangee', () => {
  it.each([
    [[30], [100]],
    [[20, 40, 30, 10], [20, 40, 30, 10]],
    [[30, 20, 10, 20], [38, 25, 12, 25]],
    [[20, 20, 20], [34, 33, 33]],
    [[10, 20], [33, 67]],
    [[10, 20, 20, 20], [14, 29, 29, 28]],
    [[20, 20, 30], [29, 28, 43]],
    [[40, 20, 20], [50, 25, 25]],
    [[20, 40, 30], [22, 45, 33]],
    // Part en dessous de 10 remontée à 10, excédent repris à la plus grande largeur.
    [[10, 40, 40, 30], [10, 32, 33, 25]],
    [[10, 10, 30, 40, 30], [10, 10, 25, 30, 25]],
  ])('%j → %j', (poids, attendu) => {
    const largeurs = largeursRangee(poids);
    expect(largeurs).toEqual(attendu);
    expect(largeurs.reduce((a, b) => a + b, 0)).toBe(100);
  });
});

describe('remplissage et rééquilibrage', () => {
  const c = (cle: string, type: ChampModule['type'] = 'texte', court = false) => champ({ cle, type, court });
  const cles = (champs: ChampModule[]) => disposerFormulaire(champs).map((r) => r.map((x) => x.champ.cle));

  it('un champ seul remonte quand la rangée précédente le permet, sinon il reçoit le dernier de celle-ci', () => {
    // 40 + 30 + 30 = 100, puis y (30) seul : 130 > 115, donc x descend le rejoindre.
    expect(cles([c('designation'), c('fournisseur'), c('x'), c('y')])).toEqual([['designation', 'fournisseur'], ['x', 'y']]);
    // 40 + 40 + 20 = 100 ; le champ de poids 10 qui suit remonte (110 ≤ 115).
    expect(cles([c('designation'), c('libelle'), c('quartier'), c('nb_x')])).toEqual([['designation', 'libelle', 'quartier', 'nb_x']]);
  });

  it('pas de rééquilibrage contre une rangée pleine largeur, ni pour un champ lourd', () => {
    expect(cles([c('observations'), c('quartier')])).toEqual([['observations'], ['quartier']]);
    expect(cles([c('designation'), c('libelle'), c('quartier'), c('motif')])).toEqual([['designation', 'libelle', 'quartier'], ['motif']]);
  });

  it('après remontée, la même position est examinée de nouveau', () => {
    // [40, 40, 20], [nb_a], [observations], [nb_b] : nb_a remonte (110), la rangée vide
    // disparaît, puis observations (100) reste seule et nb_b ne remonte pas derrière elle.
    expect(cles([c('designation'), c('libelle'), c('quartier'), c('nb_a'), c('observations'), c('nb_b')])).toEqual([
      ['designation', 'libelle', 'quartier', 'nb_a'],
      ['observations'],
      ['nb_b'],
    ]);
  });
});

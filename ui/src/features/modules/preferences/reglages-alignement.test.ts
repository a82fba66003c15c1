import { describe, expect, it } from 'vitest';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import {
  alignementEffectif,
  alignementHorizontalDefaut,
  alignerCellule,
  alignerColonne,
  changerDensite,
  LIGNE_ENTETE,
  nettoyerReglages,
  nombreReglages,
  reglagesParDefaut,
} from '@/features/modules/preferences/reglages-alignement';

describe('nettoyerReglages', () => {
  it.each([
    [null, reglagesParDefaut()],
    ['texte', reglagesParDefaut()],
    [[1, 2], reglagesParDefaut()],
    [{}, reglagesParDefaut()],
    [{ densiteGlobale: 'large' }, reglagesParDefaut()],
    [{ densiteGlobale: 'confort', colonnes: 'x', cellules: [] }, { densiteGlobale: 'confort', colonnes: {}, cellules: {} }],
    [
      { densiteGlobale: 'compact', colonnes: { prix: { h: 'justify', v: 'top' }, vide: { h: 'justify' }, nul: null }, cellules: { 'a::b': { pad: 'confort', x: 1 } } },
      { densiteGlobale: 'compact', colonnes: { prix: { v: 'top' } }, cellules: { 'a::b': { pad: 'confort' } } },
    ],
  ])('%j', (valeur, attendu) => {
    expect(nettoyerReglages(valeur)).toEqual(attendu);
  });

  it('une clé « __proto__ » reste une donnée', () => {
    const propres = nettoyerReglages(JSON.parse('{"colonnes":{"__proto__":{"h":"right"}}}'));
    expect(Object.getPrototypeOf(propres.colonnes)).toBe(Object.prototype);
    expect(Object.keys(propres.colonnes)).toEqual(['__proto__']);
    expect(alignementEffectif(propres, 'r', '__proto__', 'texte').h).toBe('right');
    expect(alignementEffectif(propres, 'r', 'constructor', 'texte').h).toBe('left');
  });
});

describe('surcharges', () => {
  it('fusion des membres donnés, les autres restent ; réglages reçus intacts', () => {
    const depart = Object.freeze(reglagesParDefaut());
    const a = alignerCellule(depart, 'u1', 'prix', { h: 'left' });
    const b = alignerCellule(a, 'u1', 'prix', { v: 'bottom', h: undefined });
    expect(b.cellules).toEqual({ 'u1::prix': { h: 'left', v: 'bottom' } });
    const c = alignerColonne(b, 'prix', { pad: 'compact' });
    expect(c.colonnes).toEqual({ prix: { pad: 'compact' } });
    expect(depart).toEqual(reglagesParDefaut());
  });

  it('nombreReglages', () => {
    let r = reglagesParDefaut();
    expect(nombreReglages(r)).toBe(0);
    r = alignerCellule(r, LIGNE_ENTETE, 'prix', { h: 'center' });
    r = alignerColonne(r, 'prix', { h: 'left' });
    r = alignerColonne(r, 'prix', { v: 'top' });
    expect(nombreReglages(r)).toBe(2);
    expect(nombreReglages(changerDensite(r, 'confort'))).toBe(3);
    expect(nombreReglages(changerDensite(r, 'normal'))).toBe(2);
  });
});

describe('alignementEffectif', () => {
  it('la cellule l’emporte sur la colonne, qui l’emporte sur le défaut', () => {
    let r = changerDensite(reglagesParDefaut(), 'compact');
    expect(alignementEffectif(r, 'u1', 'prix_unitaire', 'montant')).toEqual({ h: 'right', v: 'middle', pad: 'compact' });
    r = alignerColonne(r, 'prix_unitaire', { h: 'center', pad: 'confort' });
    expect(alignementEffectif(r, 'u1', 'prix_unitaire', 'montant')).toEqual({ h: 'center', v: 'middle', pad: 'confort' });
    r = alignerCellule(r, 'u1', 'prix_unitaire', { h: 'left', v: 'top' });
    expect(alignementEffectif(r, 'u1', 'prix_unitaire', 'montant')).toEqual({ h: 'left', v: 'top', pad: 'confort' });
    // Autre ligne : la colonne ; en-tête : sa propre surcharge, sinon la colonne.
    expect(alignementEffectif(r, 'u2', 'prix_unitaire', 'montant').h).toBe('center');
    expect(alignementEffectif(r, LIGNE_ENTETE, 'prix_unitaire', 'montant').h).toBe('center');
    r = alignerCellule(r, LIGNE_ENTETE, 'prix_unitaire', { h: 'right' });
    expect(alignementEffectif(r, LIGNE_ENTETE, 'prix_unitaire', 'montant').h).toBe('right');
  });
});

describe('alignementHorizontalDefaut', () => {
  it.each([
    ['x', 'montant', 'right'],
    ['x', 'DECIMAL', 'right'],
    ['x', 'entier', 'right'],
    ['marge_unitaire', 'calcule', 'left'],
    ['marge_nette', 'calcule', 'right'],
    ['nb_x', 'calcule', 'right'],
    ['nb_x', 'texte', 'left'],
    ['Frais_dossier', 'texte', 'right'],
    ['montant_x', 'date', 'right'],
    ['x', 'date', 'center'],
    ['x', 'statut', 'center'],
    ['Code_fiche', 'texte', 'center'],
    ['numero_commande', 'texte', 'center'],
    ['reference', 'select', 'center'],
    ['id', 'texte', 'center'],
    ['id-ext', 'texte', 'center'],
    ['idx', 'texte', 'left'],
    ['id_client', 'texte', 'left'],
    ['date_pose', 'texte', 'center'],
    ['etat_x', 'texte', 'center'],
    ['nom_client', 'texte', 'left'],
    ['designation', 'texte', 'left'],
  ])('%s (%s) → %s', (cle, type, attendu) => {
    expect(alignementHorizontalDefaut(cle, type)).toBe(attendu);
  });

  // Sans réglages : montants et nombres à droite, dates, statuts et identifiants centrés, le reste à gauche.
  const ATTENDU: Readonly<Record<string, string>> = {
    module1: 'numero_commande:center date_commande:center date_livraison:center nom_client:left ouvrage_bois:left essence_bois:left quantite:right prix_unitaire:right montant_total:right montant_verse:right reste_a_payer:right mode_paiement:left statut:center observations:left',
    module2: 'code_ouvrage:center designation:left categorie:left cout_revient:right prix_unitaire:right marge_unitaire:left delai_jours:right statut:center observations:left',
    module3: 'code_matiere:center designation:left categorie:left stock_actuel:right seuil_alerte:right prix_unitaire:right valeur_stock:right statut:center observations:left',
    module4: 'code_fiche:center nom_complet:left role_categorie:left telephone:left specialite_quartier:left remuneration_info:left statut:center observations:left',
    module5: 'numero_piece:center date_operation:center type_operation:left libelle_operation:left mode_paiement:left montant_entree:right montant_sortie:right statut:center observations:left',
  };

  it.each(modulesAtelier().map((m) => [m.id, m] as const))('%s sans réglages', (id, m) => {
    const obtenu = m.champs.map((c) => `${c.cle}:${alignementEffectif(reglagesParDefaut(), 'u', c.cle, c.type).h}`).join(' ');
    expect(obtenu).toBe(ATTENDU[id]);
  });
});

import { describe, expect, it } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import type { AlignementEffectif } from '@/shared/documents/demande-document';
import {
  colonnesListe,
  documentModule,
  LIGNE_ENTETE_DOCUMENT,
  referenceFiche,
  type ParametresDocumentModule,
  type ReglagesDocument,
} from '@/shared/documents/document-module';
import type { Fiche } from '@/shared/donnees/fiche';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule, TypeChamp } from '@/shared/modules/types';

const MAINTENANT = new Date(2026, 10, 27, 9, 30); // 27/11/2026, heure locale
const STRUCTURE: Structure = { ...STRUCTURE_DEFAUT, niveaux: [], nomOrganisme: 'Atelier Iroko' };

function module(id: string): ConfigModule {
  const m = trouverModule(id);
  if (!m) throw new Error(id);
  return m;
}

function champ(cle: string, type: TypeChamp, libelle = cle.toUpperCase()): ChampModule {
  return { cle, libelle, type, obligatoire: false, court: true, options: [] };
}

function moduleFactice(champs: ChampModule[], colonnes: string[]): ConfigModule {
  return {
    id: 'modx', nom: 'Module X', icone: 'document', table: 'table_x', objetCentral: 'Objet X',
    champs, colonnes, indicateurs: [], documents: [], exemples: [],
  };
}

// Réglages qui laissent une trace lisible de chaque appel : l'alignement dépend de la rangée
// et de la colonne, pour vérifier que chaque cellule reçoit le sien.
const REGLAGES: ReglagesDocument = {
  densiteGlobale: 'confort',
  alignementEffectif: (idLigne, cle, type): AlignementEffectif => ({
    h: idLigne === LIGNE_ENTETE_DOCUMENT ? 'center' : type === 'montant' || type === 'calcule' ? 'right' : 'left',
    v: idLigne === 'f2' && cle === 'nom_client' ? 'top' : 'middle',
    pad: idLigne === LIGNE_ENTETE_DOCUMENT ? 'compact' : 'normal',
  }),
};

const COMMANDE_1: Fiche = {
  id: 'a1b2c3d4-0000-4000-8000-000000000001',
  numero_commande: 'CMD-ZTR-001', date_commande: '25/11/2026', date_livraison: '05/12/2026',
  nom_client: '  M. Makanda  ', ouvrage_bois: 'Lit', essence_bois: 'Iroko massif', quantite: 1,
  prix_unitaire: 240000, montant_total: 240000, montant_verse: 140000, reste_a_payer: 100000,
  mode_paiement: 'Espèces', statut: 'Livré & Soldé', observations: '',
};
const COMMANDE_2: Fiche = {
  id: 'f2', numero_commande: 'CMD-ZTR-002', nom_client: 'Mme Ebouka', montant_total: '340000.4',
  prix_unitaire: 85000,
};

function parametres(p: Partial<ParametresDocumentModule>): ParametresDocumentModule {
  return {
    module: module('module1'), fiches: [COMMANDE_1], titre: 'Commande menuiserie', orientation: 'portrait',
    sorte: 'fiche', structure: STRUCTURE, maintenant: MAINTENANT, alignement: REGLAGES, ...p,
  };
}

describe('fiche d’un enregistrement', () => {
  it('portrait : une paire par champ, dans l’ordre des champs, montants formatés, « — » pour le vide', () => {
    const d = documentModule(parametres({}));
    expect(d.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(d.largeursColonnes).toEqual(['34%', '66%']);
    expect(d.alignements).toEqual(['left', 'left']);
    expect(d.lignes).toHaveLength(module('module1').champs.length);
    expect(d.lignes).toEqual(
      expect.arrayContaining([
        ['N° commande / devis', 'CMD-ZTR-001'],
        ['Client particulier / Chantier', 'M. Makanda'],
        ['Nb pièces', '1'],
        ['Prix unitaire ouvrage', '240 000 FCFA'],
        ['Total commande', '240 000 FCFA'],
        ['Reste à payer', '100 000 FCFA'],
        ['Dimensions (cm), vernis & pose', '—'],
      ]),
    );
    expect(d.lignes[0]).toEqual(['N° commande / devis', 'CMD-ZTR-001']);
    expect(d).toMatchObject({
      titre: 'Commande menuiserie', reference: 'CMD-ZTR-001', dateDocument: '27/11/2026',
      signable: true, orientation: 'portrait',
    });
    // Pas d'alignement par cellule ni de densité : la fiche est en densité normale.
    expect(d.alignementsCellules).toBeUndefined();
    expect(d.alignementsEntetes).toBeUndefined();
    expect(d.densiteTableau).toBeUndefined();
    expect(d.ligneTotaux).toBeUndefined();
  });

  it('le titre est l’objet central du module, quel que soit le titre demandé', () => {
    expect(documentModule(parametres({ titre: 'Autre chose' })).titre).toBe('Commande menuiserie');
  });

  it('un montant absent vaut 0 dans la devise de la structure', () => {
    const d = documentModule(parametres({ fiches: [{ id: 'x' }], structure: { ...STRUCTURE, devise: 'CDF' } }));
    expect(d.lignes).toContainEqual(['Avance reçue', '0 CDF']);
    expect(d.lignes).toContainEqual(['Client particulier / Chantier', '—']);
  });

  it.each([
    ['7 champs : 4 rangées, la moitié droite de la dernière vide', 7, 4],
    ['8 champs : 4 rangées pleines', 8, 4],
    ['1 champ : 1 rangée', 1, 1],
  ])('paysage, %s', (_, n, rangees) => {
    const champs = Array.from({ length: n }, (_v, i) => champ(`c${i + 1}`, 'texte', `L${i + 1}`));
    const fiche: Fiche = Object.fromEntries([['id', 'idx'], ...champs.map((c, i) => [c.cle, `v${i + 1}`])]);
    const d = documentModule(parametres({ module: moduleFactice(champs, ['c1']), fiches: [fiche], orientation: 'landscape' }));
    expect(d.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(d.largeursColonnes).toEqual(['19%', '31%', '19%', '31%']);
    expect(d.alignements).toEqual(['left', 'left', 'left', 'left']);
    expect(d.lignes).toHaveLength(rangees);
    const moitie = Math.ceil(n / 2);
    d.lignes.forEach((ligne, i) => {
      const droite = i + moitie < n ? [`L${i + moitie + 1}`, `v${i + moitie + 1}`] : ['', ''];
      expect(ligne).toEqual([`L${i + 1}`, `v${i + 1}`, ...droite]);
    });
  });

  it('plusieurs fiches demandées en « fiche » donnent une liste', () => {
    const d = documentModule(parametres({ fiches: [COMMANDE_1, COMMANDE_2] }));
    expect(d.entetes[0]).toBe('N° commande / devis');
    expect(d.titre).toBe('Commande menuiserie');
  });
});

describe('référence', () => {
  const m = moduleFactice([champ('code', 'texte')], ['code']);
  it.each<[string, Fiche, string]>([
    ['valeur de la première colonne', { id: '0123456789ab', code: 'C-7' }, 'C-7'],
    ['texte vide : pas de référence', { id: '0123456789ab', code: '' }, ''],
    ['valeur absente : 8 premiers caractères de l’id', { id: '0123456789ab' }, '01234567'],
    ['valeur nulle : comme absente', { id: '0123456789ab', code: null }, '01234567'],
    ['nombre : en chiffres', { id: '0123456789ab', code: 42 }, '42'],
    ['sans id ni valeur : vide', {}, ''],
  ])('%s', (_, fiche, attendu) => {
    expect(referenceFiche(m, fiche)).toBe(attendu);
    expect(documentModule(parametres({ module: m, fiches: [fiche] })).reference).toBe(attendu);
  });
});

describe('liste', () => {
  it.each([
    ['module1', 'portrait', ['numero_commande', 'date_commande', 'date_livraison', 'nom_client', 'ouvrage_bois', 'montant_total']],
    ['module1', 'landscape', ['numero_commande', 'date_commande', 'date_livraison', 'nom_client', 'ouvrage_bois', 'montant_total', 'essence_bois', 'quantite', 'prix_unitaire']],
    // 6 colonnes + code/designation déjà là ; « observations » (textarea) sautée.
    ['module3', 'landscape', ['code_matiere', 'designation', 'categorie', 'stock_actuel', 'prix_unitaire', 'valeur_stock', 'seuil_alerte', 'statut']],
  ] as const)('%s en %s : colonnes', (id, orientation, attendu) => {
    expect(colonnesListe(module(id), orientation)).toEqual(attendu);
  });

  it('portrait coupé à 6 colonnes même si le module en liste davantage ; paysage à 9', () => {
    const champs = Array.from({ length: 12 }, (_v, i) => champ(`c${i}`, 'texte'));
    const m = moduleFactice(champs, champs.map((c) => c.cle));
    expect(colonnesListe(m, 'portrait')).toHaveLength(6);
    expect(colonnesListe(m, 'landscape')).toEqual(champs.slice(0, 9).map((c) => c.cle));
  });

  it('paysage : 5 colonnes de liste gagnent jusqu’à 4 champs, sans textarea ni doublon', () => {
    const champs = [
      champ('a', 'texte'), champ('b', 'texte'), champ('note', 'textarea'), champ('c', 'texte'), champ('d', 'texte'),
      champ('e', 'date'), champ('f', 'entier'), champ('g', 'select'), champ('h', 'texte'), champ('i', 'texte'),
    ];
    const m = moduleFactice(champs, ['a', 'c', 'e', 'g', 'i']);
    expect(colonnesListe(m, 'landscape')).toEqual(['a', 'c', 'e', 'g', 'i', 'b', 'd', 'f', 'h']);
  });

  it('en-têtes, cellules, alignements effectifs et densité du module', () => {
    const d = documentModule(parametres({ sorte: 'liste', titre: 'État — Commandes', fiches: [COMMANDE_1, COMMANDE_2] }));
    expect(d.titre).toBe('État — Commandes');
    expect(d.entetes).toEqual(['N° commande / devis', 'Date commande', 'Date livraison / pose', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Total commande']);
    // Les textes non montants restent tels que stockés (non rognés), un absent vide.
    expect(d.lignes).toEqual([
      ['CMD-ZTR-001', '25/11/2026', '05/12/2026', '  M. Makanda  ', 'Lit', '240 000 FCFA'],
      ['CMD-ZTR-002', '', '', 'Mme Ebouka', '', '340 000 FCFA'],
    ]);
    expect(d.alignementsEntetes).toEqual(Array(6).fill({ h: 'center', v: 'middle', pad: 'compact' }));
    expect(d.alignements).toEqual(Array(6).fill('center'));
    expect(d.alignementsCellules?.[0]?.[5]).toEqual({ h: 'right', v: 'middle', pad: 'normal' });
    expect(d.alignementsCellules?.[1]?.[3]).toEqual({ h: 'left', v: 'top', pad: 'normal' });
    expect(d.alignementsCellules?.[0]?.[3]).toEqual({ h: 'left', v: 'middle', pad: 'normal' });
    expect(d.densiteTableau).toBe('confort');
    expect(d.largeursColonnes).toBeUndefined();
    expect(d.reference).toBeUndefined();
    expect(d.signable).toBe(true);
  });

  it('une clé de colonne sans champ : la clé sert d’en-tête', () => {
    const m = moduleFactice([champ('a', 'texte')], ['a', 'inconnue']);
    expect(documentModule(parametres({ module: m, sorte: 'liste', fiches: [] })).entetes).toEqual(['A', 'inconnue']);
  });

  it.each<[string, Fiche[], string[] | undefined]>([
    ['deux fiches : total des colonnes montant, non-nombres à 0', [COMMANDE_1, COMMANDE_2, { id: 'z', montant_total: 'abc' }],
      ['TOTAL (3)', '', '', '', '', '580 000 FCFA']],
    ['une fiche : pas de totaux', [COMMANDE_1], undefined],
    ['aucune fiche : pas de totaux', [], undefined],
  ])('totaux, %s', (_, fiches, attendu) => {
    const d = documentModule(parametres({ sorte: 'liste', fiches }));
    expect(d.ligneTotaux).toEqual(attendu);
  });

  it('pas de totaux pour un module sans colonne montant, même avec deux fiches', () => {
    const m = moduleFactice([champ('a', 'texte'), champ('n', 'entier')], ['a', 'n']);
    const d = documentModule(parametres({ module: m, sorte: 'liste', fiches: [{ id: '1', n: 2 }, { id: '2', n: 3 }] }));
    expect(d.ligneTotaux).toBeUndefined();
  });

  it('paysage : le prix unitaire ajouté n’est jamais additionné', () => {
    const d = documentModule(parametres({ sorte: 'liste', orientation: 'landscape', fiches: [COMMANDE_1, COMMANDE_2] }));
    expect(d.entetes[8]).toBe('Prix unitaire ouvrage');
    expect(d.lignes[1]?.[8]).toBe('85 000 FCFA');
    expect(d.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', '', '580 000 FCFA', '', '', '']);
  });

  it.each<[string, string, Fiche[], string[] | undefined]>([
    // Un catalogue n'a que des montants à l'unité : pas de ligne de totaux.
    ['catalogue', 'module2', [
      { id: '1', code_ouvrage: 'CAT-1', cout_revient: 60000, prix_unitaire: 95000, marge_unitaire: 35000 },
      { id: '2', code_ouvrage: 'CAT-2', cout_revient: 10000, prix_unitaire: 15000, marge_unitaire: 5000 },
    ], undefined],
    ['stock : la valeur du stock seule', 'module3', [
      { id: '1', code_matiere: 'STO-1', stock_actuel: 10, prix_unitaire: 4000, valeur_stock: 40000 },
      { id: '2', code_matiere: 'STO-2', stock_actuel: 3, prix_unitaire: 2000, valeur_stock: 6000 },
    ], ['TOTAL (2)', '', '', '', '', '46 000 FCFA']],
    // Le solde compte les sorties même quand leur colonne n'est pas imprimée.
    ['caisse : entrées et solde', 'module5', [
      { id: '1', numero_piece: 'CAI-1', montant_entree: 300000, montant_sortie: 0 },
      { id: '2', numero_piece: 'CAI-2', montant_entree: 0, montant_sortie: 65000 },
      { id: '3', numero_piece: 'CAI-3', montant_entree: '20000', montant_sortie: 'x' },
    ], ['TOTAL (3)', '', '', '', 'Solde : 255 000 FCFA', '320 000 FCFA']],
  ])('totaux, %s', (_, id, fiches, attendu) => {
    const d = documentModule(parametres({ module: module(id), sorte: 'liste', fiches }));
    expect(d.ligneTotaux).toEqual(attendu);
  });

  it('caisse en paysage : entrées, sorties et solde négatif', () => {
    const fiches: Fiche[] = [
      { id: '1', montant_entree: 10000, montant_sortie: 0 },
      { id: '2', montant_entree: 0, montant_sortie: 65000 },
    ];
    const d = documentModule(parametres({ module: module('module5'), sorte: 'liste', orientation: 'landscape', fiches }));
    expect(d.entetes.slice(4, 7)).toEqual(['Mode paiement', 'Entrée caisse', 'Sortie / Dépense']);
    expect(d.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', 'Solde : -55 000 FCFA', '10 000 FCFA', '65 000 FCFA', '']);
  });

  it('la marge d’un ouvrage est montrée en montant dans la liste', () => {
    const d = documentModule(parametres({ module: module('module2'), sorte: 'liste', fiches: [{ id: '1', marge_unitaire: 35000 }] }));
    expect(d.lignes[0]?.[5]).toBe('35 000 FCFA');
  });

  it('une liste d’une seule fiche porte sa référence ; « signable » peut être refusé', () => {
    const d = documentModule(parametres({ sorte: 'liste', fiches: [{ id: 'abcdefghij' }], signable: false }));
    expect(d.reference).toBe('abcdefgh');
    expect(d.signable).toBe(false);
  });
});

describe('structure portée par la demande', () => {
  it('les membres du document seulement ; une image n’entre que si son drapeau l’active', () => {
    const s: Structure = {
      ...STRUCTURE, paysCode: 'SN', afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA',
      apposerSignature: false, signatureDataUrl: 'data:image/png;base64,BBBB',
      apposerCachet: true, niveaux: ['Atelier de Poto-Poto', 'RCCM 123'],
    };
    const d = documentModule(parametres({ structure: s }));
    expect(d.structure).toEqual({
      nomOrganisme: 'Atelier Iroko', niveaux: ['Atelier de Poto-Poto', 'RCCM 123'],
      mentionsDroite: 'République du Congo\nDevise : FCFA (XAF)', afficherLogo: true, logoDataUrl: 'data:image/png;base64,AAAA',
      villeSignature: 'Brazzaville', signataireTitre: '', signataireNom: '', signataireFonction: 'Le Responsable',
      apposerSignature: false, apposerCachet: true,
    });
  });
});

describe('somme arrêtée et identifiants légaux', () => {
  const reglages = { alignement: REGLAGES } as const;
  it('la fiche de commande et le reçu de caisse finissent par la somme en toutes lettres', () => {
    const commande = documentModule(parametres({ ...reglages, module: module('module1'), fiches: [COMMANDE_1], sorte: 'fiche' }));
    expect(commande.mentionFinale).toBe('Arrêté le présent document à la somme de deux cent quarante mille (240 000) francs CFA.');
    const depense: Fiche = { id: 'c', numero_piece: 'CAI-1', montant_entree: 0, montant_sortie: 65000 };
    const recu = documentModule(parametres({ ...reglages, module: module('module5'), fiches: [depense], sorte: 'fiche', structure: { ...STRUCTURE, devise: 'CDF' } }));
    expect(recu.mentionFinale).toBe('Arrêté le présent document à la somme de soixante-cinq mille (65 000) francs congolais.');
    expect(documentModule(parametres({ ...reglages, module: module('module3'), fiches: [{ id: 's' }], sorte: 'fiche' })).mentionFinale).toBeUndefined();
    expect(documentModule(parametres({ ...reglages, module: module('module1'), fiches: [COMMANDE_1, COMMANDE_2], sorte: 'liste' })).mentionFinale).toBeUndefined();
  });

  it('NIU et RCCM suivent les lignes sous le nom, dans chaque document', () => {
    const structure: Structure = { ...STRUCTURE, niveaux: ['Menuiserie générale'], niu: 'M2005110000123A', rccm: 'CG-BZV-01-2020-B12-00123' };
    for (const sorte of ['fiche', 'liste'] as const) {
      const d = documentModule(parametres({ ...reglages, module: module('module1'), fiches: [COMMANDE_1], sorte, structure }));
      expect(d.structure.niveaux).toEqual(['Menuiserie générale', 'NIU : M2005110000123A', 'RCCM : CG-BZV-01-2020-B12-00123']);
    }
  });
});

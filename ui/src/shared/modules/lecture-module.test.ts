import { describe, expect, it } from 'vitest';
import { lireModule, lireModules } from '@/shared/modules/lecture-module';

// Définitions volontairement malmenées par les cas : typage libre.
type Json = Record<string, any>;

// Définition minimale valide, que chaque cas fautif altère d'un seul point (mêmes cas que
// core/modules/lecture_module_test.cpp).
function definitionValide(): Json {
  return {
    id: 'essai',
    nom: "Module d'essai",
    icone: 'document',
    table: 'table_essai',
    objetCentral: 'Essai',
    champs: [
      { cle: 'code', libelle: 'Code', type: 'texte', auto: { nom: 'code_numerotation', prefixe: 'ESS' } },
      { cle: 'jour', libelle: 'Jour', type: 'date', auto: { nom: 'date_du_jour' } },
      { cle: 'quantite', libelle: 'Quantité', type: 'entier' },
      { cle: 'prix_unitaire', libelle: 'Prix', type: 'montant', obligatoire: true, court: true },
      { cle: 'total', libelle: 'Total', type: 'calcule', calcule: 'total_commande' },
      { cle: 'statut', libelle: 'Statut', type: 'statut', options: ['Ouvert', 'Clos'] },
    ],
    colonnes: ['code', 'jour'],
    indicateurs: [
      { libelle: 'Somme', estMontant: true, formule: { nom: 'somme', champ: 'total' } },
      { libelle: 'Ouverts', formule: { nom: 'compte_statut', statut: 'Ouvert' } },
      { libelle: 'Tous', formule: { nom: 'compte' } },
    ],
    documents: [{ id: 'doc', nom: 'Document', format: 'A4', signable: true }],
    exemples: [{ code: 'E-1', quantite: 2 }],
  };
}

describe('lireModule', () => {
  it('définition minimale et valeurs par défaut', () => {
    const lu = lireModule(definitionValide());
    if (!lu.ok) throw new Error(lu.message);
    const m = lu.valeur;
    expect(m.nomCourt).toBeUndefined();
    expect(m.triDefaut).toBeUndefined();
    expect(m.champs[0]).toEqual({
      cle: 'code',
      libelle: 'Code',
      type: 'texte',
      obligatoire: false,
      court: false,
      options: [],
      auto: { nom: 'code_numerotation', prefixe: 'ESS' },
    });
    expect(m.champs[3]).toMatchObject({ obligatoire: true, court: true });
    expect(m.champs[4]?.calcule).toBe('total_commande');
    expect(m.indicateurs.map((i) => i.estMontant)).toEqual([true, false, false]);
    expect(m.exemples).toEqual([{ code: 'E-1', quantite: 2 }]);
  });

  const cas: [string, (j: Json) => void, string][] = [
    ['id manquant', (j) => delete j.id, '« id » manquant'],
    ['nom vide', (j) => (j.nom = ''), '« nom » vide'],
    ['nom non texte', (j) => (j.nom = 3), '« nom » doit être un texte'],
    ['clé inconnue au module', (j) => (j.colones = []), 'clé « colones » inconnue'],
    ['table injectant du SQL', (j) => (j.table = 't; DROP TABLE comptes'), 'identifiant simple'],
    ['table en majuscules', (j) => (j.table = 'Table'), 'identifiant simple'],
    ['table réservée', (j) => (j.table = 'journal'), 'réservée au schéma'],
    ['aucun champ', (j) => (j.champs = []), 'aucun champ'],
    ['clé de champ avec guillemet', (j) => (j.champs[2].cle = 'quantite"\''), 'identifiant simple'],
    ['clé de champ réservée', (j) => (j.champs[2].cle = 'id'), 'réservée'],
    ['clé de champ en double', (j) => (j.champs[3].cle = 'quantite'), 'en double'],
    ['clé inconnue au champ', (j) => (j.champs[0].obligatiore = true), '« obligatiore » inconnue'],
    ['type inconnu', (j) => (j.champs[2].type = 'nombre'), 'type « nombre » inconnu'],
    ['obligatoire non booléen', (j) => (j.champs[2].obligatoire = 'oui'), 'booléen'],
    ['options sur un texte', (j) => (j.champs[0].options = ['a']), 'options'],
    ['option non texte', (j) => (j.champs[5].options = [1, 2]), 'que des textes'],
    ['générateur inconnu', (j) => (j.champs[0].auto.nom = 'hasard'), 'générateur « hasard »'],
    ['numérotation sans préfixe', (j) => delete j.champs[0].auto.prefixe, '« prefixe » manquant'],
    ['date du jour avec préfixe', (j) => (j.champs[1].auto.prefixe = 'X'), 'préfixe'],
    ['calcul inconnu', (j) => (j.champs[4].calcule = 'double'), 'inconnu'],
    ['calcul hérité d’Object', (j) => (j.champs[4].calcule = 'toString'), 'inconnu'],
    ['calcul sans nom', (j) => delete j.champs[4].calcule, 'doit nommer son calcul'],
    ['calcul sur un autre type', (j) => (j.champs[2].calcule = 'total_commande'), 'réservé'],
    ['colonne inconnue', (j) => j.colonnes.push('absente'), 'colonne « absente »'],
    ['colonne en double', (j) => j.colonnes.push('code'), 'en double'],
    ['aucune colonne', (j) => (j.colonnes = []), 'une à six colonnes'],
    [
      'sept colonnes',
      (j) => (j.colonnes = ['code', 'jour', 'quantite', 'prix_unitaire', 'total', 'statut', 'code']),
      'une à six colonnes',
    ],
    ['tri sur un champ inconnu', (j) => (j.triDefaut = { colonne: 'x', sens: 'asc' }), 'tri'],
    ['sens de tri inconnu', (j) => (j.triDefaut = { colonne: 'code', sens: 'haut' }), 'sens'],
    ['formule inconnue', (j) => (j.indicateurs[2].formule.nom = 'moyenne'), '« moyenne »'],
    ["somme d'un champ inconnu", (j) => (j.indicateurs[0].formule.champ = 'x'), 'somme'],
    ['compte par statut sans statut', (j) => delete j.indicateurs[1].formule.statut, '« statut » manquant'],
    ['compte avec paramètre', (j) => (j.indicateurs[2].formule.champ = 'total'), 'aucun paramètre'],
    ['formule absente', (j) => delete j.indicateurs[2].formule, '« formule »'],
    ['aucun document', (j) => (j.documents = []), 'aucun document'],
    ['document hors A4', (j) => (j.documents[0].format = 'A5'), 'A4'],
    ['document sans signable', (j) => delete j.documents[0].signable, 'signable'],
    ['exemple avec un champ inconnu', (j) => (j.exemples[0].inconnu = 1), '« inconnu »'],
    ['exemple non objet', (j) => (j.exemples[0] = 'texte'), 'un exemple doit être un objet'],
    ['exemples absents', (j) => delete j.exemples, '« exemples »'],
  ];
  it.each(cas)('refuse : %s', (_nom, alterer, message) => {
    const j = definitionValide();
    alterer(j);
    const lu = lireModule(j);
    expect(lu.ok).toBe(false);
    if (!lu.ok) expect(lu.message).toContain(message);
  });

  it.each([null, 42, 'module', [], undefined])('refuse ce qui n’est pas un objet : %j', (valeur) => {
    expect(lireModule(valeur).ok).toBe(false);
  });
});

describe('lireModules', () => {
  it('ids et tables uniques', () => {
    const a = definitionValide();
    const b = { ...definitionValide(), id: 'autre' };
    const memeTable = lireModules([a, b]);
    expect(memeTable.ok).toBe(false);
    if (!memeTable.ok) expect(memeTable.message).toContain('en double');
    const lus = lireModules([a, { ...b, table: 'autre_table' }]);
    expect(lus.ok && lus.valeur.map((m) => m.id)).toEqual(['essai', 'autre']);
    const memeId = lireModules([a, a]);
    expect(memeId.ok).toBe(false);
    if (!memeId.ok) expect(memeId.message).toContain('« id » en double');
  });
});

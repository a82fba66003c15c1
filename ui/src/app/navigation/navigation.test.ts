import { describe, expect, it } from 'vitest';
import {
  doitProtegerFormulaire,
  ecranAutorise,
  empiler,
  etatNavigationInitial,
  ouvrirEcran,
  ouvrirModule,
  positionsEgales,
  premierRetour,
  retourArriere,
  type EtatNavigation,
  type Position,
} from '@/app/navigation/navigation';
import { droitsDuRole } from '@/shared/comptes/droits';
import { CODES_ECRAN, type CodeEcran } from '@/app/navigation/table-ecrans';

const depart = etatNavigationInitial('module1');

describe('positionsEgales', () => {
  it.each([
    [{ ecran: 'aide' }, { ecran: 'aide' }, true],
    [{ ecran: 'aide' }, { ecran: 'apropos' }, false],
    [{ ecran: 'module', moduleId: 'module1' }, { ecran: 'module', moduleId: 'module1' }, true],
    [{ ecran: 'module', moduleId: 'module1' }, { ecran: 'module', moduleId: 'module2' }, false],
    [{ ecran: 'aide', moduleId: '' }, { ecran: 'aide' }, true],
    [{ ecran: 'aide', sousRubrique: '' }, { ecran: 'aide' }, true],
    [{ ecran: 'aide', sousRubrique: 'x' }, { ecran: 'aide' }, false],
  ] as Array<[Position, Position, boolean]>)('%j = %j → %s', (a, b, attendu) => {
    expect(positionsEgales(a, b)).toBe(attendu);
    expect(positionsEgales(b, a)).toBe(attendu);
  });
});

describe('pile de retour', () => {
  it('ouvrir l’écran déjà montré ne fait pas grandir la pile', () => {
    const e = ouvrirEcran(depart, 'aide');
    expect(e.pile).toEqual([{ ecran: 'accueil' }]);
    expect(ouvrirEcran(e, 'aide').pile).toEqual([{ ecran: 'accueil' }]);
    const m = ouvrirModule(e, 'module2');
    expect(ouvrirModule(m, 'module2').pile).toBe(m.pile);
  });

  it('après 41 navigations entre écrans autres que l’accueil, la pile garde les 40 dernières positions', () => {
    const tour: CodeEcran[] = ['aide', 'apropos', 'formation'];
    let e: EtatNavigation = depart;
    for (let i = 0; i < 41; i++) e = ouvrirEcran(e, tour[i % 3]!);
    expect(e.pile).toHaveLength(40);
    // La plus ancienne, l’accueil, est tombée.
    expect(e.pile[0]).toEqual({ ecran: 'aide' });
    expect(e.pile[39]).toEqual({ ecran: tour[39 % 3] });
  });

  it('empiler copie la position courante', () => {
    const courante: Position = { ecran: 'aide' };
    const pile = empiler([], courante, { ecran: 'apropos' });
    courante.ecran = 'journal';
    expect(pile).toEqual([{ ecran: 'aide' }]);
  });

  it('l’accueil et l’ouverture en racine vident la pile', () => {
    const e = ouvrirEcran(ouvrirEcran(depart, 'aide'), 'apropos');
    expect(e.pile).toHaveLength(2);
    expect(ouvrirEcran(e, 'accueil').pile).toEqual([]);
    expect(ouvrirEcran(e, 'formation', true).pile).toEqual([]);
  });

  it('ouvrir un module empile la position avec son module et remet la sous-vue à la liste', () => {
    const m1 = ouvrirModule(depart, 'module1');
    const m3 = ouvrirModule({ ...m1, sousVue: 'formulaire', formulaireModifie: true }, 'module3');
    expect(m3).toEqual({
      ecran: 'module',
      moduleId: 'module3',
      pile: [{ ecran: 'accueil' }, { ecran: 'module', moduleId: 'module1' }],
      sousVue: 'liste',
      formulaireModifie: false,
    });
  });
});

describe('refus silencieux', () => {
  const gardes: CodeEcran[] = ['equipe', 'journal', 'parametres'];
  it.each([
    ['proprietaire', false, ['equipe', 'journal', 'parametres']],
    ['gestionnaire', false, ['journal']],
    ['operateur', false, []],
    ['lecteur', false, []],
    ['inconnu', false, []],
    ['proprietaire', true, []],
  ] as const)('%s (collaborateur : %s) ouvre %j parmi les écrans gardés', (role, secondaire, ouverts) => {
    const droits = droitsDuRole(role);
    expect(gardes.filter((e) => ecranAutorise(e, droits, secondaire))).toEqual(ouverts);
    for (const e of CODES_ECRAN.filter((c) => !gardes.includes(c))) expect(ecranAutorise(e, droits, secondaire)).toBe(true);
  });
});

describe('garde des modifications', () => {
  it.each([
    [{ ...depart, ecran: 'module', formulaireModifie: true }, true],
    [{ ...depart, ecran: 'module', formulaireModifie: false }, false],
    [{ ...depart, ecran: 'aide', formulaireModifie: true }, false],
  ] as Array<[EtatNavigation, boolean]>)('%j → %s', (etat, attendu) => {
    expect(doitProtegerFormulaire(etat)).toBe(attendu);
  });
});

describe('retour', () => {
  const ferme = { calendrierOuvert: false, protectionOuverte: false, sauvegardeOuverte: false, conflitsEnAttente: false, tiroirOuvert: false };
  it.each([
    [{ ...ferme, calendrierOuvert: true, protectionOuverte: true, tiroirOuvert: true }, 'calendrier'],
    [{ ...ferme, protectionOuverte: true, sauvegardeOuverte: true }, 'protection'],
    [{ ...ferme, sauvegardeOuverte: true, conflitsEnAttente: true }, 'sauvegarde'],
    [{ ...ferme, conflitsEnAttente: true, tiroirOuvert: true }, 'conflits'],
    [{ ...ferme, tiroirOuvert: true }, 'tiroirs'],
    [ferme, 'module'],
  ] as const)('%j → %s', (ouverts, attendu) => {
    expect(premierRetour(ouverts)).toBe(attendu);
  });

  it('sur l’accueil avec une pile vide, rien', () => {
    expect(retourArriere(depart)).toBeNull();
  });

  it('sur un autre écran avec une pile vide, l’accueil', () => {
    const e = ouvrirEcran(depart, 'aide', true);
    expect(retourArriere(e)).toMatchObject({ ecran: 'accueil', pile: [] });
  });

  it('dépile la dernière position et reprend son module', () => {
    let e = ouvrirModule(depart, 'module2');
    e = ouvrirEcran(e, 'aide');
    const r = retourArriere(e)!;
    expect(r).toMatchObject({ ecran: 'module', moduleId: 'module2', pile: [{ ecran: 'accueil' }] });
    expect(retourArriere(r)).toMatchObject({ ecran: 'accueil', moduleId: 'module2', pile: [] });
  });

  it('une sous-rubrique sans pile : même écran, sans elle', () => {
    const e: EtatNavigation = { ...ouvrirEcran(depart, 'aide', true), sousRubrique: 'modules' };
    const r = retourArriere(e)!;
    expect(r.ecran).toBe('aide');
    expect(r.sousRubrique).toBeUndefined();
  });

  it('quitter l’écran module remet la sous-vue à la liste et efface le drapeau', () => {
    const e: EtatNavigation = { ...ouvrirModule(depart, 'module1'), sousVue: 'fiche', formulaireModifie: true };
    expect(retourArriere(e)).toMatchObject({ ecran: 'accueil', sousVue: 'liste', formulaireModifie: false });
  });
});

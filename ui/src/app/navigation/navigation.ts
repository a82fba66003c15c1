// Règles de navigation de la coquille, sans DOM : pile de retour de 40 positions, ouverture
// d'un module ou d'un écran, refus silencieux, et choix de la destination d'un retour.
import type { DroitsRole } from '@/shared/comptes/droits';
import type { CodeEcran } from '@/app/navigation/table-ecrans';

export const TAILLE_PILE = 40;
export const SOUS_VUE_LISTE = 'liste';

export interface Position {
  ecran: CodeEcran;
  moduleId?: string;
  sousRubrique?: string;
}

export interface EtatNavigation {
  ecran: CodeEcran;
  moduleId: string; // module du dernier écran « module » (le premier module au départ)
  sousRubrique?: string;
  pile: readonly Position[];
  sousVue: string;
  formulaireModifie: boolean;
}

export function etatNavigationInitial(premierModuleId: string): EtatNavigation {
  return { ecran: 'accueil', moduleId: premierModuleId, pile: [], sousVue: SOUS_VUE_LISTE, formulaireModifie: false };
}

// Une valeur absente compte comme un texte vide.
export function positionsEgales(a: Position, b: Position): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '') && (a.sousRubrique ?? '') === (b.sousRubrique ?? '');
}

export function positionCourante(etat: EtatNavigation): Position {
  const p: Position = { ecran: etat.ecran };
  if (etat.ecran === 'module') p.moduleId = etat.moduleId;
  if (etat.sousRubrique) p.sousRubrique = etat.sousRubrique;
  return p;
}

export function empiler(pile: readonly Position[], courante: Position, cible: Position): readonly Position[] {
  if (positionsEgales(courante, cible)) return pile;
  const suite = [...pile, { ...courante }];
  return suite.length > TAILLE_PILE ? suite.slice(suite.length - TAILLE_PILE) : suite;
}

// Écrans gardés par un droit, jamais ouverts sur un appareil collaborateur.
export function ecranAutorise(ecran: CodeEcran, droits: DroitsRole, secondaire: boolean): boolean {
  switch (ecran) {
    case 'equipe':
      return !secondaire && droits.peutGererEquipe;
    case 'journal':
      return !secondaire && droits.peutVoirAudit;
    case 'parametres':
      return !secondaire && droits.peutGererParametres;
    default:
      return true;
  }
}

// La garde des modifications non enregistrées doit-elle retenir la navigation ?
// Le formulaire d'un module, ou l'identité des paramètres tapée et non enregistrée.
export function doitProtegerFormulaire(etat: EtatNavigation): boolean {
  return (etat.ecran === 'module' || etat.ecran === 'parametres') && etat.formulaireModifie;
}

export function ouvrirModule(etat: EtatNavigation, moduleId: string): EtatNavigation {
  return {
    ecran: 'module',
    moduleId,
    pile: empiler(etat.pile, positionCourante(etat), { ecran: 'module', moduleId }),
    sousVue: SOUS_VUE_LISTE,
    formulaireModifie: false,
  };
}

export function ouvrirEcran(etat: EtatNavigation, ecran: CodeEcran, racine = false): EtatNavigation {
  const pile = ecran === 'accueil' || racine ? [] : empiler(etat.pile, positionCourante(etat), { ecran });
  return { ecran, moduleId: etat.moduleId, pile, sousVue: SOUS_VUE_LISTE, formulaireModifie: false };
}

// Ce que « retour » ferme d'abord, dans l'ordre ; « module » : demander à l'écran module s'il a
// lui-même quelque chose à fermer ; « pile » : passer à retourArriere.
export type PremierRetour = 'calendrier' | 'protection' | 'sauvegarde' | 'conflits' | 'tiroirs' | 'module';

export interface ElementsOuverts {
  calendrierOuvert: boolean;
  protectionOuverte: boolean;
  sauvegardeOuverte: boolean;
  conflitsEnAttente: boolean;
  tiroirOuvert: boolean;
}

export function premierRetour(o: ElementsOuverts): PremierRetour {
  if (o.calendrierOuvert) return 'calendrier';
  if (o.protectionOuverte) return 'protection';
  if (o.sauvegardeOuverte) return 'sauvegarde';
  if (o.conflitsEnAttente) return 'conflits';
  if (o.tiroirOuvert) return 'tiroirs';
  return 'module';
}

// Dernière règle du retour : dépiler, sinon quitter la sous-rubrique, sinon l'accueil ; null
// quand il n'y a nulle part où aller (accueil, pile vide).
export function retourArriere(etat: EtatNavigation): EtatNavigation | null {
  let destination: Position;
  let pile = etat.pile;
  const derniere = pile[pile.length - 1];
  if (derniere) {
    destination = derniere;
    pile = pile.slice(0, -1);
  } else if (etat.sousRubrique) {
    destination = { ...positionCourante(etat), sousRubrique: undefined };
  } else if (etat.ecran !== 'accueil') {
    destination = { ecran: 'accueil' };
  } else {
    return null;
  }
  const suite: EtatNavigation = {
    ...etat,
    ecran: destination.ecran,
    moduleId: destination.ecran === 'module' && destination.moduleId ? destination.moduleId : etat.moduleId,
    pile,
  };
  // L'écran module quitté est démonté : son formulaire et sa sous-vue ne survivent pas.
  if (!positionsEgales(destination, { ...positionCourante(etat), sousRubrique: destination.sousRubrique })) {
    suite.sousVue = SOUS_VUE_LISTE;
    suite.formulaireModifie = false;
  }
  if (destination.sousRubrique) suite.sousRubrique = destination.sousRubrique;
  else delete suite.sousRubrique;
  return suite;
}

// Entrées d'outils des menus (tiroir des modules, tiroir « Plus », barre latérale). Les entrées
// gardées par un droit ne sont offertes qu'aux comptes qui l'ont, et jamais sur un appareil
// collaborateur : même règle que l'ouverture d'écran.
import { ecranAutorise } from '@/app/navigation/navigation';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { DroitsRole } from '@/shared/comptes/droits';

export interface EntreeMenu {
  ecran: CodeEcran;
  libelle: string;
  icone: string;
  testId: string;
  racine?: boolean;
}

export const OUTILS_TIROIR_MODULES: readonly EntreeMenu[] = [
  { ecran: 'parametres', libelle: 'Paramètres', icone: 'parametres', testId: 'drawer-parametres' },
  { ecran: 'equipe', libelle: 'Équipe & Wi-Fi', icone: 'equipe', testId: 'drawer-equipe' },
  { ecran: 'journal', libelle: 'Journal SHA-256', icone: 'journal', testId: 'drawer-journal' },
  { ecran: 'formation', libelle: 'Formation', icone: 'formation', testId: 'drawer-formation' },
  { ecran: 'aide', libelle: 'Aide interactive', icone: 'aide', testId: 'drawer-aide' },
  { ecran: 'apropos', libelle: 'À propos', icone: 'info', testId: 'drawer-apropos' },
];

export const OUTILS_TIROIR_PLUS: readonly EntreeMenu[] = [
  { ecran: 'accueil', libelle: 'Tableau de bord', icone: 'dashboard', testId: 'plus-accueil', racine: true },
  { ecran: 'parametres', libelle: 'Paramètres', icone: 'parametres', testId: 'plus-parametres' },
  { ecran: 'equipe', libelle: 'Équipe & Wi-Fi', icone: 'equipe', testId: 'plus-equipe' },
  { ecran: 'journal', libelle: 'Audit SHA-256', icone: 'journal', testId: 'plus-journal' },
  { ecran: 'formation', libelle: 'Formation', icone: 'formation', testId: 'plus-formation' },
  { ecran: 'aide', libelle: 'Aide', icone: 'aide', testId: 'plus-aide' },
  { ecran: 'apropos', libelle: 'À propos', icone: 'info', testId: 'plus-apropos' },
];

export const OUTILS_BARRE_LATERALE: readonly EntreeMenu[] = [
  { ecran: 'equipe', libelle: 'Équipe', icone: 'equipe', testId: 'nav-equipe' },
  { ecran: 'journal', libelle: 'Audit', icone: 'journal', testId: 'nav-journal' },
  { ecran: 'formation', libelle: 'Formation', icone: 'formation', testId: 'nav-formation' },
  { ecran: 'aide', libelle: 'Aide', icone: 'aide', testId: 'nav-aide' },
  { ecran: 'apropos', libelle: 'À propos', icone: 'info', testId: 'nav-apropos' },
];

export function entreesVisibles(entrees: readonly EntreeMenu[], droits: DroitsRole, secondaire: boolean): EntreeMenu[] {
  return entrees.filter((e) => ecranAutorise(e.ecran, droits, secondaire));
}

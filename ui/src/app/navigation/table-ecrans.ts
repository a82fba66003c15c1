// Table des écrans de la coquille : seuls ces quatre réglages comptent pour la navigation et
// le chrome.
export const CODES_ECRAN = ['accueil', 'module', 'parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos', 'creances'] as const;
export type CodeEcran = (typeof CODES_ECRAN)[number];

export interface DefinitionEcran {
  ecran: CodeEcran;
  titreDefaut: string;
  afficherBarreContextuelle: boolean;
  afficherBarreInferieure: boolean;
  afficherBoutonAccueil: boolean;
}

const def = (
  ecran: CodeEcran,
  titreDefaut: string,
  afficherBarreContextuelle: boolean,
  afficherBarreInferieure: boolean,
  afficherBoutonAccueil: boolean,
): DefinitionEcran => Object.freeze({ ecran, titreDefaut, afficherBarreContextuelle, afficherBarreInferieure, afficherBoutonAccueil });

export const TABLE_ECRANS: Readonly<Record<CodeEcran, DefinitionEcran>> = Object.freeze({
  accueil: def('accueil', 'Tableau de bord', false, true, false),
  module: def('module', 'Module métier', false, true, true),
  parametres: def('parametres', 'Paramètres', true, false, true),
  equipe: def('equipe', 'Équipe & Wi-Fi local', true, false, true),
  journal: def('journal', "Journal d'audit SHA-256", true, false, true),
  formation: def('formation', 'Formation hors ligne', true, false, true),
  aide: def('aide', 'Aide interactive', true, false, true),
  apropos: def('apropos', 'À propos', true, false, true),
  creances: def('creances', 'Créances clients', true, false, true),
});

export function estCodeEcran(v: unknown): v is CodeEcran {
  return typeof v === 'string' && (CODES_ECRAN as readonly string[]).includes(v);
}

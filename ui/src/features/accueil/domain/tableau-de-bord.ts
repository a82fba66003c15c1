// Faits montrés par le tableau de bord, calculés hors de l'écran.
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { ConfigModule } from '@/shared/modules/types';

export function compteurModule(compteurs: CompteursAccueil | null, moduleId: string): number {
  return compteurs?.[moduleId] ?? 0;
}

// Somme des cinq compteurs (le total n'est pas repris du cœur : il se déduit de ce qui est montré).
export function totalFiches(compteurs: CompteursAccueil | null, modules: readonly ConfigModule[]): number {
  return modules.reduce((somme, m) => somme + compteurModule(compteurs, m.id), 0);
}

// Le bouton d'exemples : installation vide (compteurs connus), poste, rôle qui écrit.
export function afficherBoutonExemples(
  compteurs: CompteursAccueil | null,
  modules: readonly ConfigModule[],
  secondaire: boolean,
  peutEcrire: boolean,
): boolean {
  return compteurs !== null && totalFiches(compteurs, modules) === 0 && !secondaire && peutEcrire;
}

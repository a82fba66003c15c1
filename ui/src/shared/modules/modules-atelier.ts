// Les cinq modules de l'atelier, dans l'ordre fixe module1..module5 (menus, accueil, aide,
// formation, exemples). Les définitions viennent du dossier modules/ à la racine, vérifiées au
// chargement ; une définition fautive est une erreur de construction, pas d'utilisation.
import module1 from '@modules/module1.json';
import module2 from '@modules/module2.json';
import module3 from '@modules/module3.json';
import module4 from '@modules/module4.json';
import module5 from '@modules/module5.json';
import { lireModules } from '@/shared/modules/lecture-module';
import type { ConfigModule } from '@/shared/modules/types';

function figer<T>(valeur: T): T {
  if (typeof valeur === 'object' && valeur !== null && !Object.isFrozen(valeur)) {
    Object.freeze(valeur);
    for (const enfant of Object.values(valeur)) figer(enfant);
  }
  return valeur;
}

function charger(): readonly ConfigModule[] {
  // Copie profonde : les objets importés du JSON restent à qui les importe.
  const lus = lireModules(structuredClone([module1, module2, module3, module4, module5]));
  if (!lus.ok) throw new Error(lus.message);
  return figer(lus.valeur);
}

const MODULES: readonly ConfigModule[] = charger();

export function modulesAtelier(): readonly ConfigModule[] {
  return MODULES;
}

export function trouverModule(id: string): ConfigModule | undefined {
  return MODULES.find((m) => m.id === id);
}

export function trouverModuleParTable(table: string): ConfigModule | undefined {
  return MODULES.find((m) => m.table === table);
}

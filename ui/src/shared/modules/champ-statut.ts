// Champ statut d'un module : son premier champ de type « statut ». Il porte le filtre de la
// liste, les badges et les indicateurs qui comptent par statut.
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

export function champStatut(module: ConfigModule): ChampModule | undefined {
  return module.champs.find((champ) => champ.type === 'statut');
}

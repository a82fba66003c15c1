// Lecture d'avance des tables des modules par la source de données, pendant un temps mort après
// l'ouverture de la session sur le poste. Rend l'annulation.
import type { ConfigModule } from '@/shared/modules/types';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { prechargerFiches } from '@/features/modules/hooks/useFichesModule';

export function prechargerModules(acces: AccesFiches, modules: readonly ConfigModule[], delaiMs = 1500): () => void {
  let annuler: (() => void) | null = null;
  const minuterie = setTimeout(() => {
    annuler = prechargerFiches(acces, modules);
  }, delaiMs);
  return () => {
    clearTimeout(minuterie);
    annuler?.();
  };
}

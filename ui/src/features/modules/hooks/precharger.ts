// Lecture d'avance des tables des modules par la source de données, pendant un temps mort après
// l'ouverture de la session sur le poste. Rend l'annulation.
import type { ConfigModule } from '@/shared/modules/types';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { prechargerFiches } from '@/features/modules/hooks/useFichesModule';
import { preparerListe, type CadrePreparation } from '@/features/modules/hooks/preparer-liste';

// Chaque table lue est aussitôt préparée pour sa première ouverture (preparer-liste.ts).
export function prechargerModules(acces: AccesFiches, modules: readonly ConfigModule[], cadre: CadrePreparation, delaiMs = 1500): () => void {
  let annuler: (() => void) | null = null;
  const minuterie = setTimeout(() => {
    annuler = prechargerFiches(acces, modules, (module, fiches) => preparerListe(module, fiches, cadre));
  }, delaiMs);
  return () => {
    clearTimeout(minuterie);
    annuler?.();
  };
}

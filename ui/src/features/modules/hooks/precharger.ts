// Lecture d'avance des tables des modules par le pont de la page, pendant un temps mort après
// l'ouverture de la session sur le poste. Rend l'annulation.
import type { ConfigModule } from '@/shared/modules/types';
import { pontCourant } from '@/shared/pont/pont-navigateur';
import { creerAccesFichesPont } from '@/features/modules/api/acces-fiches';
import { prechargerFiches } from '@/features/modules/hooks/useFichesModule';

export function prechargerModules(modules: readonly ConfigModule[], delaiMs = 1500): () => void {
  let annuler: (() => void) | null = null;
  const minuterie = setTimeout(() => {
    annuler = prechargerFiches(creerAccesFichesPont(pontCourant()), modules);
  }, delaiMs);
  return () => {
    clearTimeout(minuterie);
    annuler?.();
  };
}

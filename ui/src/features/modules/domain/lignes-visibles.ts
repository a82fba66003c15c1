// Lignes visibles de la liste : filtre de statut, recherche puis tri, sur les fiches chargées ;
// et le contexte de liste (recherche, filtre, tri, défilement) gardé par module.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { champStatut } from '@/shared/modules/champ-statut';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { filtrerParRecherche } from '@/features/modules/domain/recherche';
import { trierFiches, type SensTri } from '@/features/modules/domain/tri';
import { estFiltreAlerte, filtrerParAlerte } from '@/shared/modules/filtres-alertes';
import { jourLocal } from '@/shared/modules/jours';

/** Valeur du filtre de statut qui garde toutes les fiches. */
export const FILTRE_TOUS = 'TOUS';

export interface ContexteListe {
  readonly recherche: string;
  readonly filtreStatut: string;
  // Clé de champ, ou vide sans tri.
  readonly triColonne: string;
  readonly triSens: SensTri;
  readonly scrollY: number;
}

/** Contexte d'un module jamais ouvert : recherche vide, « TOUS », tri par défaut du module (ou aucun, sens « desc »). */
export function contexteListeInitial(module: ConfigModule): ContexteListe {
  return {
    recherche: '',
    filtreStatut: FILTRE_TOUS,
    triColonne: module.triDefaut?.colonne ?? '',
    triSens: module.triDefaut?.sens ?? 'desc',
    scrollY: 0,
  };
}

/**
 * Fiches dont le statut, en texte, égale exactement le filtre ; toutes pour « TOUS » ou sans champ
 * statut. Un filtre d'alerte (stock bas, livraisons…) garde les fiches de son alerte, au jour donné.
 */
export function filtrerParStatut<T extends ValeursFiche>(
  module: ConfigModule,
  fiches: readonly T[],
  filtre: string,
  aujourdhui: number = jourLocal(new Date()),
): T[] {
  if (estFiltreAlerte(filtre)) return filtrerParAlerte(module, fiches, filtre, aujourdhui);
  const champ = champStatut(module);
  if (!champ || filtre === FILTRE_TOUS) return [...fiches];
  return fiches.filter((f) => texteStocke(f[champ.cle]) === filtre);
}

/** Lignes visibles : filtre de statut, puis recherche, puis tri stable (ordre de chargement à égalité). */
export function lignesVisibles<T extends ValeursFiche>(
  module: ConfigModule,
  fiches: readonly T[],
  contexte: Pick<ContexteListe, 'recherche' | 'filtreStatut' | 'triColonne' | 'triSens'>,
): T[] {
  const filtrees = filtrerParRecherche(filtrerParStatut(module, fiches, contexte.filtreStatut), contexte.recherche);
  return trierFiches(module, filtrees, contexte.triColonne, contexte.triSens);
}

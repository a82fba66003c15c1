// Contexte de liste de chaque module (recherche, filtre, tri, défilement), gardé en mémoire
// tant que la page vit : retrouvé en revenant sur le module, perdu au rechargement.
import type { ContexteListe } from '@/features/modules/domain/lignes-visibles';

const contextes = new Map<string, ContexteListe>();

export function lireContexteListe(moduleId: string): ContexteListe | undefined {
  return contextes.get(moduleId);
}

export function ecrireContexteListe(moduleId: string, contexte: ContexteListe): void {
  contextes.set(moduleId, contexte);
}

/** Pour les essais : repartir d'une page neuve. */
export function oublierContextesListe(): void {
  contextes.clear();
}

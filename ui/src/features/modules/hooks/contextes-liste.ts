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

// Fiche à ouvrir à la prochaine entrée dans le module (une ligne de l'accueil ouvre sa fiche).
const fichesDemandees = new Map<string, string>();

export function demanderFiche(moduleId: string, id: string): void {
  fichesDemandees.set(moduleId, id);
}

/** La fiche demandée pour ce module, oubliée aussitôt lue. */
export function prendreFicheDemandee(moduleId: string): string | undefined {
  const id = fichesDemandees.get(moduleId);
  fichesDemandees.delete(moduleId);
  return id;
}

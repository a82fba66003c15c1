// Chemin d'écriture commun au formulaire et à l'import CSV, et chemin de suppression, par la
// source de données de l'appareil : le magasin du cœur sur le poste, les changements soumis au
// poste maître sur l'appareil d'un collaborateur. Un échec « conflit » ramène à la liste (la
// boîte des conflits s'ouvre) ; une écriture mise en attente hors ligne vaut enregistrement.
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export interface ContexteEcriture {
  acces: AccesFiches;
  table: string;
  formation: boolean;
}

// La fiche écrite (celle rendue par le magasin ; null quand elle attend en file, la liste la
// relit alors de la source) et le message du bandeau.
export interface FicheEcrite {
  fiche: Fiche | null;
  message: string;
}

export interface Edition {
  id: string;
  versionBase: number;
}

export const MESSAGE_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_CREATION_FAITE = 'Enregistrement créé avec succès.';
export const MESSAGE_MODIFICATION_FAITE = 'Modifications enregistrées.';
export const MESSAGE_ECRITURE_NON_APPLIQUEE = 'Enregistrement non appliqué.';

function texteNonVide(v: unknown): string | null {
  return typeof v === 'string' && v.trim() !== '' ? v : null;
}

/** Écrit une fiche (création sans `edition`, modification sinon). */
export async function ecrireFiche(
  ctx: ContexteEcriture,
  valeurs: Readonly<Record<string, unknown>>,
  edition: Edition | null,
): Promise<Resultat<FicheEcrite>> {
  const aEcrire = edition ? { ...valeurs, id: edition.id } : valeurs;
  const r = edition
    ? await ctx.acces.enregistrerFiche(ctx.table, aEcrire, ctx.formation, edition.versionBase)
    : await ctx.acces.enregistrerFiche(ctx.table, aEcrire, ctx.formation);
  if (r.ok) return reussi({ fiche: r.valeur, message: edition ? MESSAGE_MODIFICATION_FAITE : MESSAGE_CREATION_FAITE });
  const message = texteNonVide(r.message);
  switch (r.cause) {
    case 'horsLigne':
      return reussi({ fiche: null, message: message ?? MESSAGE_HORS_LIGNE });
    case 'conflit':
      return echoue(message ?? MESSAGE_CONFLIT, 'conflit');
    case 'revoque':
      return echoue(message ?? MESSAGE_ECRITURE_NON_APPLIQUEE, 'revoque');
    default:
      return echoue(message ?? MESSAGE_ECRITURE_NON_APPLIQUEE);
  }
}

/**
 * Écriture de créations par lots, là où le magasin en fait (une transaction par lot) ; null
 * sinon : chaque création passe alors par ecrireFiche.
 */
export function ecritureParLots(
  ctx: ContexteEcriture,
): ((fiches: readonly Readonly<Record<string, unknown>>[]) => Promise<Resultat<Resultat<Fiche>[]>>) | null {
  if (ctx.acces.ecritParLots?.(ctx.formation) === false) return null;
  return (fiches) => ctx.acces.enregistrerFiches(ctx.table, fiches, ctx.formation);
}

/** Supprime des ids : un seul appel de la source, qui rend le nombre supprimé. */
export function supprimerFiches(ctx: ContexteEcriture, ids: readonly string[]): Promise<Resultat<number>> {
  return ctx.acces.supprimerFiches(ctx.table, ids, ctx.formation);
}

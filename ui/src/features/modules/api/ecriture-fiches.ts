// Chemin d'écriture commun au formulaire et à l'import CSV, et chemin de suppression : sur le
// poste, le magasin du cœur (upsert ou suppression avec l'auteur de la session) ; sur l'appareil
// d'un collaborateur hors mode formation, un changement soumis au poste maître.
import type { AccesFiches, Fiche } from '@/features/modules/api/acces-fiches';
import { ficheSoumiseHote } from '@/features/modules/domain/valeurs-formulaire';

export interface ChangementExterne {
  type: 'upsert' | 'delete';
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number | null;
}

export interface ResultatChangementExterne {
  ok?: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: Fiche;
  message?: string;
}

export type MutationExterne = (changement: ChangementExterne) => Promise<ResultatChangementExterne>;

export interface ContexteEcriture {
  acces: AccesFiches;
  table: string;
  formation: boolean;
  // Présente seulement sur l'appareil d'un collaborateur.
  mutationExterne?: MutationExterne | undefined;
  maintenant: () => Date;
  nouvelUuid: () => string;
}

export type ResultatEcriture =
  | { ok: true; fiche: Fiche | null; message: string | null }
  | { ok: false; conflit: boolean; message: string | null };

export interface Edition {
  id: string;
  versionBase: number;
}

export const MESSAGE_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_REFUS_MAITRE = 'Enregistrement refusé par l\'appareil maître.';
export const MESSAGE_SUPPRESSION_REFUSEE = 'Suppression refusée par l\'appareil maître.';

function texteNonVide(v: unknown): string | null {
  return typeof v === 'string' && v.trim() !== '' ? v : null;
}

function versExterne(ctx: ContexteEcriture): ctx is ContexteEcriture & { mutationExterne: MutationExterne } {
  return ctx.mutationExterne !== undefined && !ctx.formation;
}

/** Écrit une fiche (création sans `edition`, modification sinon). */
export async function ecrireFiche(
  ctx: ContexteEcriture,
  valeurs: Readonly<Record<string, unknown>>,
  edition: Edition | null,
): Promise<ResultatEcriture> {
  if (versExterne(ctx)) {
    const record = ficheSoumiseHote(valeurs, {
      idEdite: edition?.id ?? null,
      versionBase: edition?.versionBase ?? null,
      nouvelUuid: ctx.nouvelUuid,
      maintenantIso: ctx.maintenant().toISOString(),
    });
    let r: ResultatChangementExterne;
    try {
      r = await ctx.mutationExterne({
        type: 'upsert',
        table: ctx.table,
        record,
        base_version: edition ? edition.versionBase : null,
      });
    } catch {
      return { ok: false, conflit: false, message: MESSAGE_REFUS_MAITRE };
    }
    const message = texteNonVide(r?.message);
    if (r?.conflit) return { ok: false, conflit: true, message: message ?? MESSAGE_CONFLIT };
    if (r?.horsLigne) return { ok: true, fiche: r.record ?? record, message: message ?? MESSAGE_HORS_LIGNE };
    if (r?.ok) return { ok: true, fiche: r.record ?? record, message };
    return { ok: false, conflit: false, message: message ?? MESSAGE_REFUS_MAITRE };
  }
  const aEcrire = edition ? { ...valeurs, id: edition.id } : valeurs;
  const r = await ctx.acces.enregistrerFiche(ctx.table, aEcrire, ctx.formation);
  if (!r.ok) return { ok: false, conflit: false, message: texteNonVide(r.message) };
  return { ok: true, fiche: r.valeur, message: null };
}

export type ResultatSuppression = { ok: true } | { ok: false; message: string };

/**
 * Supprime des ids : un seul appel du magasin sur le poste ; chez un collaborateur, un
 * changement « delete » par id, arrêt au premier refus (les ids déjà soumis le restent).
 */
export async function supprimerFiches(ctx: ContexteEcriture, ids: readonly string[]): Promise<ResultatSuppression> {
  if (versExterne(ctx)) {
    for (const id of ids) {
      let r: ResultatChangementExterne;
      try {
        r = await ctx.mutationExterne({ type: 'delete', table: ctx.table, id });
      } catch {
        return { ok: false, message: MESSAGE_SUPPRESSION_REFUSEE };
      }
      if (!(r?.ok || r?.horsLigne)) return { ok: false, message: texteNonVide(r?.message) ?? MESSAGE_SUPPRESSION_REFUSEE };
    }
    return { ok: true };
  }
  const r = await ctx.acces.supprimerFiches(ctx.table, ids);
  return r.ok ? { ok: true } : { ok: false, message: r.message };
}

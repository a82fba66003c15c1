// Chemin d'écriture commun au formulaire et à l'import CSV, et chemin de suppression : sur le
// poste, le magasin du cœur (upsert ou suppression avec l'auteur de la session) ; sur l'appareil
// d'un collaborateur hors mode formation, un changement soumis au poste maître.
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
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

// La fiche écrite (celle rendue par le cœur ou le poste maître) et le message du bandeau.
export interface FicheEcrite {
  fiche: Fiche;
  message: string;
}

// Un `Resultat` dont l'échec dit en plus s'il vient d'un conflit de version.
export type ResultatEcriture = { ok: true; valeur: FicheEcrite } | { ok: false; message: string; conflit: boolean };

export interface Edition {
  id: string;
  versionBase: number;
}

export const MESSAGE_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
export const MESSAGE_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';
export const MESSAGE_REFUS_MAITRE = 'Enregistrement refusé par l\'appareil maître.';
export const MESSAGE_SUPPRESSION_REFUSEE = 'Suppression refusée par l\'appareil maître.';
export const MESSAGE_CREATION_FAITE = 'Enregistrement créé avec succès.';
export const MESSAGE_MODIFICATION_FAITE = 'Modifications enregistrées.';
export const MESSAGE_ECRITURE_NON_APPLIQUEE = 'Enregistrement non appliqué.';

function texteNonVide(v: unknown): string | null {
  return typeof v === 'string' && v.trim() !== '' ? v : null;
}

function refus(message: string, conflit = false): ResultatEcriture {
  return { ok: false, message, conflit };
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
  const messageFait = edition ? MESSAGE_MODIFICATION_FAITE : MESSAGE_CREATION_FAITE;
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
      return refus(MESSAGE_REFUS_MAITRE);
    }
    const message = texteNonVide(r?.message);
    if (r?.conflit) return refus(message ?? MESSAGE_CONFLIT, true);
    if (r?.horsLigne) return reussi({ fiche: r.record ?? record, message: message ?? MESSAGE_HORS_LIGNE });
    if (r?.ok) return reussi({ fiche: r.record ?? record, message: message ?? messageFait });
    return refus(message ?? MESSAGE_REFUS_MAITRE);
  }
  const aEcrire = edition ? { ...valeurs, id: edition.id } : valeurs;
  const r = await ctx.acces.enregistrerFiche(ctx.table, aEcrire, ctx.formation);
  if (!r.ok) return refus(texteNonVide(r.message) ?? MESSAGE_ECRITURE_NON_APPLIQUEE);
  return reussi({ fiche: r.valeur, message: messageFait });
}

/**
 * Écriture de créations par lots, là où elle existe : sur le poste (et partout en formation),
 * le magasin du cœur en une transaction par lot ; null chez un collaborateur, dont chaque
 * changement est soumis un à un au poste maître.
 */
export function ecritureParLots(
  ctx: ContexteEcriture,
): ((fiches: readonly Readonly<Record<string, unknown>>[]) => Promise<Resultat<Resultat<Fiche>[]>>) | null {
  if (versExterne(ctx)) return null;
  return (fiches) => ctx.acces.enregistrerFiches(ctx.table, fiches, ctx.formation);
}

/**
 * Supprime des ids : un seul appel du magasin sur le poste ; chez un collaborateur, un
 * changement « delete » par id, arrêt au premier refus (les ids déjà soumis le restent).
 */
export async function supprimerFiches(ctx: ContexteEcriture, ids: readonly string[]): Promise<Resultat<number>> {
  if (versExterne(ctx)) {
    for (const id of ids) {
      let r: ResultatChangementExterne;
      try {
        r = await ctx.mutationExterne({ type: 'delete', table: ctx.table, id });
      } catch {
        return echoue(MESSAGE_SUPPRESSION_REFUSEE);
      }
      if (!(r?.ok || r?.horsLigne)) return echoue(texteNonVide(r?.message) ?? MESSAGE_SUPPRESSION_REFUSEE);
    }
    return reussi(ids.length);
  }
  return ctx.acces.supprimerFiches(ctx.table, ids);
}

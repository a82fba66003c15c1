// Accès aux fiches des modules par les commandes du cœur : lecture d'une table (mode normal ou
// formation), enregistrement d'une fiche (upsert du magasin), suppression d'ids. Les écrans ne
// parlent jamais au pont eux-mêmes ; tout échec revient comme valeur portant le message
// français du cœur.
import type { Pont } from '@/shared/pont/pont';

// Une fiche telle que stockée : valeurs des champs plus champs de gestion (id, op_uuid,
// version_enregistrement, cree_le, modifie_le, est_exemple, est_formation).
export type Fiche = Readonly<Record<string, unknown>>;

export type Resultat<T> = { ok: true; valeur: T } | { ok: false; message: string };

export interface AccesFiches {
  lireTable(table: string, formation: boolean): Promise<Resultat<Fiche[]>>;
  // Fiche sans `id` : création ; avec `id` : modification. Renvoie la fiche stockée.
  enregistrerFiche(table: string, fiche: Readonly<Record<string, unknown>>, formation: boolean): Promise<Resultat<Fiche>>;
  supprimerFiches(table: string, ids: readonly string[]): Promise<Resultat<number>>;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function creerAccesFichesPont(pont: Pont): AccesFiches {
  return {
    async lireTable(table, formation) {
      const r = await pont.appeler<unknown>('lire_table_module', { table, formation });
      if (!r.ok) return { ok: false, message: r.erreur };
      if (!Array.isArray(r.resultat)) return { ok: false, message: 'Réponse inattendue du cœur à « lire_table_module ».' };
      return { ok: true, valeur: r.resultat.filter(estObjet) };
    },
    async enregistrerFiche(table, fiche, formation) {
      const r = await pont.appeler<unknown>('enregistrer_fiche', { table, fiche, formation });
      if (!r.ok) return { ok: false, message: r.erreur };
      if (!estObjet(r.resultat)) return { ok: false, message: 'Réponse inattendue du cœur à « enregistrer_fiche ».' };
      return { ok: true, valeur: r.resultat };
    },
    async supprimerFiches(table, ids) {
      const r = await pont.appeler<unknown>('supprimer_fiches', { table, ids: [...ids] });
      if (!r.ok) return { ok: false, message: r.erreur };
      const nb = estObjet(r.resultat) && typeof r.resultat.nb === 'number' ? r.resultat.nb : ids.length;
      return { ok: true, valeur: nb };
    },
  };
}

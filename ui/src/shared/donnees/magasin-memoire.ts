// Magasin de fiches en mémoire pour les essais : il se comporte comme le cœur (id, version,
// horodatages, mode formation, écriture par lots, refus ciblés) derrière la vue `AccesFiches`.
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import { TAILLE_MAX_LOT, type AccesFiches } from '@/shared/donnees/source-donnees';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export interface MagasinMemoire extends AccesFiches {
  tables: Map<string, Record<string, unknown>[]>;
  // Refuse l'enregistrement des fiches pour lesquelles ce test répond un message.
  refuser: ((fiche: Readonly<Record<string, unknown>>) => string | null) | null;
  // Fait échouer en entier l'écriture par lots qui porte ce numéro (compté depuis 1).
  lotEnEchec: { numero: number; message: string } | null;
  appels: { lire: number; enregistrer: number; enregistrerLot: number; supprimer: number };
}

export function magasinMemoire(initial: Record<string, Record<string, unknown>[]> = {}, debut = Date.UTC(2026, 0, 1)): MagasinMemoire {
  const tables = new Map(Object.entries(initial).map(([t, f]) => [t, f.map((x) => ({ ...x }))]));
  let horloge = debut;
  let compteur = 0;

  function ecrire(table: string, fiche: Readonly<Record<string, unknown>>, formation: boolean): Resultat<Fiche> {
    const refus = magasin.refuser?.(fiche) ?? null;
    if (refus !== null) return echoue(refus);
    const liste = tables.get(table) ?? [];
    tables.set(table, liste);
    const instant = new Date((horloge += 1000)).toISOString();
    const existante = typeof fiche.id === 'string' ? liste.find((f) => f.id === fiche.id) : undefined;
    if (existante) {
      Object.assign(existante, fiche, {
        version_enregistrement: Number(existante.version_enregistrement ?? 1) + 1,
        modifie_le: instant,
      });
      return reussi({ ...existante });
    }
    const nouvelle = {
      ...fiche,
      id: `id-${++compteur}`,
      op_uuid: `op-${compteur}`,
      version_enregistrement: 1,
      cree_le: instant,
      modifie_le: instant,
      est_formation: formation,
    };
    liste.push(nouvelle);
    return reussi({ ...nouvelle });
  }

  const magasin: MagasinMemoire = {
    tables,
    refuser: null,
    lotEnEchec: null,
    appels: { lire: 0, enregistrer: 0, enregistrerLot: 0, supprimer: 0 },
    async lireTable(table, formation) {
      magasin.appels.lire++;
      const fiches = (tables.get(table) ?? []).filter((f) => estFicheFormation(f) === formation);
      return reussi(fiches.map((f) => ({ ...f })));
    },
    async enregistrerFiche(table, fiche, formation) {
      magasin.appels.enregistrer++;
      return ecrire(table, fiche, formation);
    },
    async enregistrerFiches(table, fiches, formation) {
      const numero = ++magasin.appels.enregistrerLot;
      if (fiches.length > TAILLE_MAX_LOT) return echoue(`Lot trop grand : ${TAILLE_MAX_LOT} fiches au plus par écriture.`);
      if (magasin.lotEnEchec?.numero === numero) return echoue(magasin.lotEnEchec.message);
      return reussi(fiches.map((f) => ecrire(table, f, formation)));
    },
    async supprimerFiches(table, ids) {
      magasin.appels.supprimer++;
      tables.set(
        table,
        (tables.get(table) ?? []).filter((f) => !ids.includes(String(f.id))),
      );
      return reussi(ids.length);
    },
  };
  return magasin;
}

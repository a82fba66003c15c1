// Outils des essais de l'écran de module : magasin de fiches en mémoire qui se comporte comme le
// cœur (id, version, horodatages, mode formation, refus ciblés), horloge fixe, rendu de l'écran.
import { render } from '@testing-library/react';
import { vi } from 'vitest';
import type { ConfigModule } from '@/shared/modules/types';
import type { AccesFiches, Fiche } from '@/features/modules/api/acces-fiches';
import { stockageMemoire } from '@/features/modules/preferences/stockage-memoire';
import { EcranModule, type ProprietesEcranModule } from '@/features/modules/components/EcranModule';

export interface MagasinMemoire extends AccesFiches {
  tables: Map<string, Record<string, unknown>[]>;
  // Refuse l'enregistrement des fiches pour lesquelles ce test répond un message.
  refuser: ((fiche: Readonly<Record<string, unknown>>) => string | null) | null;
  appels: { lire: number; enregistrer: number; supprimer: number };
}

export function magasinMemoire(initial: Record<string, Record<string, unknown>[]> = {}, debut = Date.UTC(2026, 0, 1)): MagasinMemoire {
  const tables = new Map(Object.entries(initial).map(([t, f]) => [t, f.map((x) => ({ ...x }))]));
  let horloge = debut;
  let compteur = 0;
  const magasin: MagasinMemoire = {
    tables,
    refuser: null,
    appels: { lire: 0, enregistrer: 0, supprimer: 0 },
    async lireTable(table, formation) {
      magasin.appels.lire++;
      const fiches = (tables.get(table) ?? []).filter((f) => (f.est_formation === true) === formation);
      return { ok: true, valeur: fiches.map((f) => ({ ...f })) as Fiche[] };
    },
    async enregistrerFiche(table, fiche, formation) {
      magasin.appels.enregistrer++;
      const refus = magasin.refuser?.(fiche) ?? null;
      if (refus !== null) return { ok: false, message: refus };
      const liste = tables.get(table) ?? [];
      tables.set(table, liste);
      const instant = new Date((horloge += 1000)).toISOString();
      const existante = typeof fiche.id === 'string' ? liste.find((f) => f.id === fiche.id) : undefined;
      if (existante) {
        Object.assign(existante, fiche, {
          version_enregistrement: Number(existante.version_enregistrement ?? 1) + 1,
          modifie_le: instant,
        });
        return { ok: true, valeur: { ...existante } };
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
      return { ok: true, valeur: { ...nouvelle } };
    },
    async supprimerFiches(table, ids) {
      magasin.appels.supprimer++;
      tables.set(
        table,
        (tables.get(table) ?? []).filter((f) => !ids.includes(String(f.id))),
      );
      return { ok: true, valeur: ids.length };
    },
  };
  return magasin;
}

// 14 mars 2026, 10 h, heure locale de la machine d'essai.
export const MAINTENANT = new Date(2026, 2, 14, 10, 0, 0, 0);

export function rendreEcran(module: ConfigModule, props: Partial<ProprietesEcranModule> = {}) {
  const stockage = props.stockage ?? stockageMemoire();
  const acces = props.acces ?? magasinMemoire();
  const rappels = {
    surVueChangee: vi.fn(),
    surFormulaireModifie: vi.fn(),
    surDonneesChangees: vi.fn(),
    surEntrainement: vi.fn(),
  };
  const complet: ProprietesEcranModule = {
    module,
    identifiant: 'Proprietaire',
    role: 'proprietaire',
    devise: 'FCFA',
    modeFormation: false,
    maintenant: () => MAINTENANT,
    ...rappels,
    ...props,
    stockage,
    acces,
  };
  const rendu = render(<EcranModule {...complet} />);
  return { ...rendu, stockage, acces, rappels, props: complet, rerendre: (p: Partial<ProprietesEcranModule>) => rendu.rerender(<EcranModule {...complet} {...p} />) };
}

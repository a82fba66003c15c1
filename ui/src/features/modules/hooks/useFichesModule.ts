// Fiches chargées de l'écran de module. Sur le poste (et partout en mode formation) : la table
// lue par le cœur, fiches de formation seules en mode formation, jamais sinon. Sur l'appareil
// d'un collaborateur hors formation : la table des dernières données reçues du poste, sans les
// fiches de formation. Toujours rangées par dernière modification, la plus récente d'abord.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { AccesFiches, Fiche } from '@/features/modules/api/acces-fiches';
import { ordonnerParModification } from '@/features/modules/domain/tri';

export type TablesExternes = Readonly<Record<string, readonly Fiche[] | undefined>>;

function estFormation(f: Fiche): boolean {
  const v = f.est_formation;
  return v === true || v === 1 || v === 'true';
}

export interface FichesModule {
  fiches: readonly Fiche[];
  // Vrai pendant une lecture.
  chargement: boolean;
  // Vrai dès qu'une lecture a abouti (ou échoué) au moins une fois.
  charge: boolean;
  charger(): Promise<void>;
}

export function useFichesModule(
  module: ConfigModule,
  formation: boolean,
  acces: AccesFiches,
  tablesExternes: TablesExternes | undefined,
): FichesModule {
  const [fiches, setFiches] = useState<readonly Fiche[]>([]);
  const [chargement, setChargement] = useState(true);
  const [charge, setCharge] = useState(false);
  const numero = useRef(0);
  const externe = tablesExternes !== undefined && !formation;
  const tablesRef = useRef(tablesExternes);
  tablesRef.current = tablesExternes;

  const charger = useCallback(async () => {
    const n = ++numero.current;
    if (externe) {
      const table = tablesRef.current?.[module.table] ?? [];
      setFiches(ordonnerParModification(table.filter((f) => !estFormation(f))));
      setChargement(false);
      setCharge(true);
      return;
    }
    setChargement(true);
    const r = await acces.lireTable(module.table, formation);
    if (n !== numero.current) return;
    // Une lecture en échec laisse les lignes déjà montrées.
    if (r.ok) setFiches(ordonnerParModification(r.valeur));
    setChargement(false);
    setCharge(true);
  }, [acces, externe, formation, module.table]);

  useEffect(() => {
    void charger();
  }, [charger, externe ? tablesExternes : null]);

  useEffect(
    () => () => {
      // Une réponse arrivée après le démontage ne touche plus rien.
      numero.current++;
    },
    [],
  );

  return { fiches, chargement, charge, charger };
}

// Fiches chargées de l'écran de module. Sur le poste (et partout en mode formation) : la table
// lue par le cœur, fiches de formation seules en mode formation, jamais sinon. Sur l'appareil
// d'un collaborateur hors formation : la table des dernières données reçues du poste, sans les
// fiches de formation. Toujours rangées par dernière modification, la plus récente d'abord.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { ordonnerParModification } from '@/features/modules/domain/tri';

// Dernières fiches lues de chaque table (et mode) tant que la page vit : revenir sur un module
// montre aussitôt ses lignes pendant que la lecture fraîche arrive.
const dernieresLues = new Map<string, readonly Fiche[]>();

// Tables du poste changées hors de l'écran (écritures des collaborateurs par le réseau local) :
// chaque liste montrée se relit.
let generationTables = 0;
const abonnesTables = new Set<() => void>();

export function signalerTablesChangees(): void {
  generationTables++;
  for (const a of [...abonnesTables]) a();
}

function abonnerTables(rappel: () => void): () => void {
  abonnesTables.add(rappel);
  return () => {
    abonnesTables.delete(rappel);
  };
}

const lireGeneration = () => generationTables;

/** Pour les essais : repartir d'une page neuve. */
export function oublierFichesLues(): void {
  dernieresLues.clear();
}

/**
 * Lit d'avance, l'une après l'autre, les tables des modules pas encore lues (mode normal) :
 * la première ouverture d'un module montre alors aussitôt ses lignes, relues à l'ouverture.
 * Rend l'annulation ; une lecture en échec est simplement ignorée.
 */
export function prechargerFiches(acces: AccesFiches, modules: readonly ConfigModule[]): () => void {
  let annule = false;
  void (async () => {
    for (const module of modules) {
      const cle = `${module.table}|normal`;
      if (annule) return;
      if (dernieresLues.has(cle)) continue;
      const r = await acces.lireTable(module.table, false);
      if (annule) return;
      if (r.ok && !dernieresLues.has(cle)) dernieresLues.set(cle, ordonnerParModification(r.valeur));
    }
  })();
  return () => {
    annule = true;
  };
}

// Même suite de fiches : mêmes ids, dans le même ordre, aux mêmes versions et instants de
// modification (le magasin change l'un et l'autre à chaque écriture).
function memesFiches(a: readonly Fiche[], b: readonly Fiche[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) {
    const x = a[i] as Fiche;
    const y = b[i] as Fiche;
    if (x.id !== y.id || x.version_enregistrement !== y.version_enregistrement || x.modifie_le !== y.modifie_le) return false;
  }
  return true;
}

export type TablesExternes = Readonly<Record<string, readonly Fiche[] | undefined>>;

export interface FichesModule {
  fiches: readonly Fiche[];
  // Vrai pendant une lecture.
  chargement: boolean;
  // Vrai dès qu'une lecture a abouti (ou échoué) au moins une fois.
  charge: boolean;
  charger(): Promise<void>;
  // Fiches rendues par une écriture : elles prennent place dans la liste sans relire la table.
  integrer(ecrites: readonly Fiche[]): void;
  // Fiches supprimées : elles quittent la liste sans relire la table.
  retirer(ids: readonly string[]): void;
}

export function useFichesModule(
  module: ConfigModule,
  formation: boolean,
  acces: AccesFiches,
  tablesExternes: TablesExternes | undefined,
): FichesModule {
  const externe = tablesExternes !== undefined && !formation;
  const cleMemoire = `${module.table}|${formation ? 'formation' : 'normal'}`;
  const [fiches, setFiches] = useState<readonly Fiche[]>(() => (externe ? undefined : dernieresLues.get(cleMemoire)) ?? []);
  const [chargement, setChargement] = useState(true);
  const [charge, setCharge] = useState(() => !externe && dernieresLues.has(cleMemoire));
  const numero = useRef(0);
  const tablesRef = useRef(tablesExternes);
  tablesRef.current = tablesExternes;

  const charger = useCallback(async () => {
    const n = ++numero.current;
    if (externe) {
      const table = tablesRef.current?.[module.table] ?? [];
      setFiches(ordonnerParModification(table.filter((f) => !estFicheFormation(f))));
      setChargement(false);
      setCharge(true);
      return;
    }
    setChargement(true);
    const r = await acces.lireTable(module.table, formation);
    if (n !== numero.current) return;
    // Une lecture en échec laisse les lignes déjà montrées.
    if (r.ok) {
      const ordonnees = ordonnerParModification(r.valeur);
      // Rien n'a changé depuis la lecture précédente : les mêmes lignes restent, sans nouveau dessin.
      const precedentes = dernieresLues.get(cleMemoire);
      const retenues = precedentes && memesFiches(precedentes, ordonnees) ? precedentes : ordonnees;
      dernieresLues.set(cleMemoire, retenues);
      setFiches(retenues);
    }
    setChargement(false);
    setCharge(true);
  }, [acces, externe, formation, module.table, cleMemoire]);

  const generation = useSyncExternalStore(abonnerTables, lireGeneration, lireGeneration);
  useEffect(() => {
    void charger();
  }, [charger, externe ? tablesExternes : generation]);

  // Les données d'un collaborateur viennent du poste : elles se relisent de ses tables reçues.
  const remplacer = useCallback(
    (changer: (precedentes: readonly Fiche[]) => readonly Fiche[]) => {
      if (externe) {
        void charger();
        return;
      }
      // Une lecture en cours rendrait un état antérieur : elle est écartée.
      numero.current++;
      setChargement(false);
      setFiches((precedentes) => {
        const suivantes = ordonnerParModification(changer(precedentes));
        dernieresLues.set(cleMemoire, suivantes);
        return suivantes;
      });
    },
    [externe, charger, cleMemoire],
  );

  const integrer = useCallback(
    (ecrites: readonly Fiche[]) => {
      const parId = new Map(ecrites.map((f) => [String(f.id), f]));
      // La dernière écrite d'abord, comme la relecture les rangerait à instants égaux.
      remplacer((precedentes) => [...[...parId.values()].reverse(), ...precedentes.filter((f) => !parId.has(String(f.id)))]);
    },
    [remplacer],
  );

  const retirer = useCallback(
    (ids: readonly string[]) => {
      const ecartes = new Set(ids);
      remplacer((precedentes) => precedentes.filter((f) => !ecartes.has(String(f.id))));
    },
    [remplacer],
  );

  useEffect(
    () => () => {
      // Une réponse arrivée après le démontage ne touche plus rien.
      numero.current++;
    },
    [],
  );

  return { fiches, chargement, charge, charger, integrer, retirer };
}

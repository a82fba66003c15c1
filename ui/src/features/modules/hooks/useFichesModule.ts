// Fiches chargées de l'écran de module : la table lue par la source de données de l'appareil,
// fiches de formation seules en mode formation, jamais sinon. Toujours rangées par dernière
// modification, la plus récente d'abord.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { LIGNES_APERCU, type AccesFiches, type ApercuListe } from '@/shared/donnees/source-donnees';
import { reussi, type Resultat } from '@/shared/resultat';
import { ordonnerParModification } from '@/features/modules/domain/tri';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { noterDerivation } from '@/features/modules/hooks/lignes-visibles-rapides';

// Dernières fiches lues de chaque table (et mode) tant que la page vit : revenir sur un module
// montre aussitôt ses lignes pendant que la lecture fraîche arrive.
const dernieresLues = new Map<string, readonly Fiche[]>();
// Révision de la table à laquelle chacune a été lue (source qui en donne) : tant qu'elle n'a
// pas changé, revenir sur le module ne relit rien. Une écriture de l'écran l'efface.
const revisionsLues = new Map<string, string>();

// Lit la table, sauf si elle est encore à la révision de la dernière lecture gardée : rend
// null dans ce cas, sinon les fiches et leur révision (à garder avec elles, et seulement avec
// elles : une lecture écartée ne doit pas faire croire à jour des lignes plus anciennes).
async function lireSiChangee(
  acces: AccesFiches,
  table: string,
  formation: boolean,
  cle: string,
): Promise<Resultat<{ fiches: readonly Fiche[]; revision: string | null } | null>> {
  if (!acces.lireTableSiChangee) {
    const r = await acces.lireTable(table, formation);
    return r.ok ? reussi({ fiches: r.valeur, revision: null }) : r;
  }
  const connue = dernieresLues.has(cle) ? (revisionsLues.get(cle) ?? null) : null;
  const r = await acces.lireTableSiChangee(table, formation, connue);
  if (!r.ok) return r;
  if (r.valeur.inchangee) return reussi(null);
  return reussi({ fiches: r.valeur.fiches, revision: r.valeur.revision });
}

// Garde les fiches lues d'une table et la révision à laquelle elles l'ont été.
function garder(cle: string, fiches: readonly Fiche[], revision: string | null): void {
  dernieresLues.set(cle, fiches);
  if (revision === null) revisionsLues.delete(cle);
  else revisionsLues.set(cle, revision);
}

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
  revisionsLues.clear();
}

/**
 * Lit d'avance, l'une après l'autre, les tables des modules pas encore lues (mode normal) :
 * la première ouverture d'un module montre alors aussitôt ses lignes, relues à l'ouverture.
 * Rend l'annulation ; une lecture en échec est simplement ignorée.
 */
export function prechargerFiches(
  acces: AccesFiches,
  modules: readonly ConfigModule[],
  // Préparation d'une table lue (cartes, largeurs, recherche, tri d'ouverture), finie avant la lecture suivante.
  preparer?: (module: ConfigModule, fiches: readonly Fiche[]) => { fin: Promise<void>; annuler(): void },
): () => void {
  let annule = false;
  // Toutes les préparations lancées : la recherche de l'une se prépare encore pendant la suivante.
  const lancees: { annuler(): void }[] = [];
  void (async () => {
    for (const module of modules) {
      const cle = `${module.table}|normal`;
      if (annule) return;
      if (dernieresLues.has(cle)) continue;
      const r = await lireSiChangee(acces, module.table, false, cle);
      if (annule) return;
      if (r.ok && r.valeur !== null && !dernieresLues.has(cle)) {
        const fiches = ordonnerParModification(r.valeur.fiches);
        garder(cle, fiches, r.valeur.revision);
        if (preparer) {
          const p = preparer(module, fiches);
          lancees.push(p);
          await p.fin;
        }
      }
    }
  })();
  return () => {
    annule = true;
    for (const p of lancees) p.annuler();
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

/**
 * Liste chargée après des écritures : les fiches écrites (la dernière d'abord, comme la relecture
 * les rangerait à instants égaux) en tête, les autres dans leur ordre. Quand les écrites ne sont
 * pas les plus récentes (horloge d'un autre appareil), toute la liste est rangée de nouveau.
 */
export function avecFichesEcrites(
  precedentes: readonly Fiche[],
  ecrites: readonly Fiche[],
): { suivantes: readonly Fiche[]; retirees: ReadonlySet<string>; entrees: readonly Fiche[] | null } {
  const parId = new Map(ecrites.map((f) => [String(f.id), f]));
  const entrees = [...parId.values()].reverse();
  const restantes = precedentes.filter((f) => !parId.has(String(f.id)));
  const retirees = new Set(parId.keys());
  const concatenees = [...entrees, ...restantes];
  const cle = (f: Fiche | undefined) => (f === undefined ? '' : texteStocke(f.modifie_le));
  let rangees = restantes.length === 0 || cle(entrees[entrees.length - 1]) >= cle(restantes[0]);
  for (let i = 1; rangees && i < entrees.length; i++) rangees = cle(entrees[i - 1]) >= cle(entrees[i]);
  if (rangees) return { suivantes: concatenees, retirees, entrees };
  // Rangée entière : les écrites ne sont plus en tête, aucun tri ne s'en tire (entrees null).
  return { suivantes: ordonnerParModification(concatenees), retirees, entrees: null };
}

export interface FichesModule {
  fiches: readonly Fiche[];
  // Aperçu du cœur (compte, cartes, premières lignes) tant que la première lecture n'est pas arrivée.
  apercu: ApercuListe | null;
  // Vrai pendant une lecture.
  chargement: boolean;
  // Vrai dès qu'une lecture a abouti (ou échoué) au moins une fois.
  charge: boolean;
  charger(): Promise<void>;
  // Fiches rendues par une écriture : elles prennent place dans la liste sans relire la table.
  integrer(ecrites: readonly Fiche[]): void;
  // Fiches supprimées : elles quittent la liste sans relire la table.
  retirer(ids: readonly string[]): void;
  // L'aperçu ne répond plus à la liste voulue (recherche, filtre ou tri changés) : il s'efface.
  oublierApercu(): void;
}

/**
 * `triApercu` : le tri de la liste à l'ouverture quand le cœur sait le faire (numérique, date,
 * aucun) et qu'aucune recherche ni filtre ne s'applique ; null sinon. Une table pas encore lue
 * montre alors l'aperçu du cœur jusqu'à l'arrivée de la table entière.
 */
export function useFichesModule(
  module: ConfigModule,
  formation: boolean,
  acces: AccesFiches,
  triApercu: { colonne: string; sens: 'asc' | 'desc' } | null = null,
): FichesModule {
  const cleMemoire = `${module.table}|${formation ? 'formation' : 'normal'}`;
  const [fiches, setFiches] = useState<readonly Fiche[]>(() => dernieresLues.get(cleMemoire) ?? []);
  const [chargement, setChargement] = useState(true);
  const [charge, setCharge] = useState(() => dernieresLues.has(cleMemoire));
  const [apercu, setApercu] = useState<ApercuListe | null>(null);
  const numero = useRef(0);

  // Demandé avant la lecture de la table, pour passer devant ses pages.
  const colonneApercu = triApercu?.colonne;
  const sensApercu = triApercu?.sens;
  useEffect(() => {
    if (colonneApercu === undefined || sensApercu === undefined || !acces.apercuListe || dernieresLues.has(cleMemoire)) return;
    let vivant = true;
    void acces.apercuListe(module.table, formation, { colonne: colonneApercu, sens: sensApercu }, LIGNES_APERCU).then((r) => {
      // Arrivé après la table entière : inutile.
      if (vivant && r.ok && !dernieresLues.has(cleMemoire)) setApercu(r.valeur);
    });
    return () => {
      vivant = false;
    };
  }, [acces, module.table, formation, cleMemoire, colonneApercu, sensApercu]);

  const charger = useCallback(async () => {
    const n = ++numero.current;
    setChargement(true);
    const r = await lireSiChangee(acces, module.table, formation, cleMemoire);
    if (n !== numero.current) return;
    // Une lecture en échec laisse les lignes déjà montrées ; une table inchangée aussi.
    const lues = r.ok ? r.valeur : undefined;
    if (lues === null) {
      const gardees = dernieresLues.get(cleMemoire);
      if (gardees) setFiches(gardees);
    } else if (lues !== undefined) {
      const ordonnees = ordonnerParModification(lues.fiches);
      // Rien n'a changé depuis la lecture précédente : les mêmes lignes restent, sans nouveau dessin.
      const precedentes = dernieresLues.get(cleMemoire);
      const retenues = precedentes && memesFiches(precedentes, ordonnees) ? precedentes : ordonnees;
      garder(cleMemoire, retenues, lues.revision);
      setFiches(retenues);
    }
    setChargement(false);
    setCharge(true);
    setApercu(null);
  }, [acces, formation, module.table, cleMemoire]);

  const generation = useSyncExternalStore(abonnerTables, lireGeneration, lireGeneration);
  useEffect(() => {
    void charger();
  }, [charger, generation]);
  // Tables changées par la source elle-même (instantané reçu du poste, file rejouée) : relues.
  useEffect(() => acces.observerTables?.(() => void charger()), [acces, charger]);

  const remplacer = useCallback(
    (changer: (precedentes: readonly Fiche[]) => readonly Fiche[]) => {
      // Table jamais lue encore (aperçu montré) : rien à quoi intégrer, elle se relit entière.
      if (!dernieresLues.has(cleMemoire)) {
        void charger();
        return;
      }
      // Une lecture en cours rendrait un état antérieur : elle est écartée.
      numero.current++;
      setChargement(false);
      setFiches((precedentes) => {
        const suivantes = changer(precedentes);
        dernieresLues.set(cleMemoire, suivantes);
        // La table a changé depuis la révision lue : la prochaine lecture sera entière.
        revisionsLues.delete(cleMemoire);
        return suivantes;
      });
    },
    [cleMemoire, charger],
  );

  const integrer = useCallback(
    (ecrites: readonly Fiche[]) => {
      remplacer((precedentes) => {
        const { suivantes, retirees, entrees } = avecFichesEcrites(precedentes, ecrites);
        if (entrees !== null) noterDerivation(precedentes, suivantes, retirees, entrees);
        return suivantes;
      });
    },
    [remplacer],
  );

  const retirer = useCallback(
    (ids: readonly string[]) => {
      const ecartes = new Set(ids);
      remplacer((precedentes) => {
        // Le filtre garde l'ordre de chargement : rien à retrier.
        const suivantes = precedentes.filter((f) => !ecartes.has(String(f.id)));
        noterDerivation(precedentes, suivantes, ecartes, []);
        return suivantes;
      });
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

  const oublierApercu = useCallback(() => setApercu(null), []);

  return { fiches, apercu: charge ? null : apercu, chargement, charge, charger, integrer, retirer, oublierApercu };
}

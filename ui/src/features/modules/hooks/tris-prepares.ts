// Tris préparés d'avance, dans un fil de calcul, pour chaque colonne triable d'une grande liste
// chargée : un clic d'en-tête relit alors un ordre prêt (une passe sur les fiches) au lieu de
// trier 50 000 textes par collation sur le fil de la page. Sans fil de calcul (essais, page qui
// le refuse), rien n'est préparé et le tri se fait au clic, comme avant.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { valeursColonne } from '@/features/modules/domain/ordres-tri';
import type { SensTri } from '@/features/modules/domain/tri';

// Sous ce nombre de fiches, trier au clic est déjà instantané.
export const FICHES_MIN_PREPARATION = 2000;

const ordresPrets = new WeakMap<readonly object[], Map<string, Int32Array>>();

/** Retient les deux ordres (rangs des fiches) de la colonne `cle` de `fiches`, rendus par le fil. */
export function retenirOrdres(module: ConfigModule, fiches: readonly object[], cle: string, asc: Int32Array, desc: Int32Array): void {
  let prets = ordresPrets.get(fiches);
  if (!prets) {
    prets = new Map();
    ordresPrets.set(fiches, prets);
  }
  prets.set(`${module.id}|${cle}|asc`, asc);
  prets.set(`${module.id}|${cle}|desc`, desc);
}

/** Ordre préparé (rangs des fiches) de la colonne dans le sens voulu, ou undefined. */
export function ordrePrepare(module: ConfigModule, fiches: readonly object[], cle: string, sens: SensTri): Int32Array | undefined {
  const o = ordresPrets.get(fiches)?.get(`${module.id}|${cle}|${sens}`);
  return o && o.length === fiches.length ? o : undefined;
}

let fil: Worker | null = null;
let filEnPanne = false;
let numero = 0;

function filDeCalcul(): Worker | null {
  if (fil || filEnPanne) return fil;
  if (typeof Worker !== 'function') {
    filEnPanne = true;
    return null;
  }
  try {
    fil = new Worker(new URL('./ordres-tri.worker.ts', import.meta.url), { type: 'module' });
    fil.addEventListener('error', () => {
      filEnPanne = true;
      fil?.terminate();
      fil = null;
    });
  } catch {
    filEnPanne = true;
  }
  return fil;
}

interface Reponse {
  numero: number;
  cle: string;
  asc: Int32Array;
  desc: Int32Array;
}

/**
 * Prépare, après `delaiMs` de calme, les ordres des colonnes `cles` de `fiches`, une colonne à
 * la fois (la page ne lit les valeurs d'une colonne qu'une fois la précédente rendue). Rend
 * l'annulation.
 */
export function preparerTris(module: ConfigModule, fiches: readonly ValeursFiche[], cles: readonly string[], delaiMs = 1200): () => void {
  if (fiches.length < FICHES_MIN_PREPARATION) return () => {};
  let annule = false;
  // Revenir sur un module dont la liste n'a pas changé ne prépare rien de nouveau.
  let restantes = [...new Set(cles)].filter((cle) => !ordrePrepare(module, fiches, cle, 'asc') || !ordrePrepare(module, fiches, cle, 'desc'));
  if (restantes.length === 0) return () => {};
  const n = ++numero;
  let ecoute: ((e: MessageEvent<Reponse>) => void) | null = null;
  const suivante = () => {
    if (annule) return;
    const w = filDeCalcul();
    const cle = restantes.shift();
    if (!w || cle === undefined) return;
    const colonne = valeursColonne(module, fiches, cle);
    const transfert = colonne.sorte === 'nombre' ? [colonne.valeurs.buffer] : [];
    w.postMessage({ numero: n, cle, colonne }, transfert);
  };
  ecoute = (e) => {
    if (e.data.numero !== n) return;
    if (annule) return;
    retenirOrdres(module, fiches, e.data.cle, e.data.asc, e.data.desc);
    if (restantes.length === 0) arreter();
    else setTimeout(suivante, 0);
  };
  const arreter = () => {
    if (ecoute) fil?.removeEventListener('message', ecoute as EventListener);
    ecoute = null;
  };
  const minuterie = setTimeout(() => {
    const w = filDeCalcul();
    if (!w || !ecoute) return;
    w.addEventListener('message', ecoute as EventListener);
    suivante();
  }, delaiMs);
  return () => {
    annule = true;
    restantes = [];
    clearTimeout(minuterie);
    arreter();
  };
}

// Ordres de tri d'une colonne tirés de ses seules valeurs, sans les fiches : ce qu'un fil de
// calcul peut préparer d'avance pour chaque colonne. Rangs dans l'ordre de chargement,
// égalités dans cet ordre ; mêmes règles que trierFiches (nombre, date réécrite, collation).
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { estColonneMontant, texteStocke } from '@/features/modules/domain/colonne-montant';
import { cleTriDate } from '@/features/modules/domain/tri';
import { comparerCollation, ordreCollation } from '@/features/modules/domain/tri-collation';

export type ValeursColonne =
  | { readonly sorte: 'nombre'; readonly valeurs: Float64Array }
  | { readonly sorte: 'date' | 'texte'; readonly valeurs: readonly string[] };

/** Valeurs de tri d'une colonne, dans l'ordre des fiches. */
export function valeursColonne(module: ConfigModule, fiches: readonly ValeursFiche[], cle: string): ValeursColonne {
  const champ = module.champs.find((c) => c.cle === cle);
  if (champ && (estColonneMontant(champ) || champ.type === 'entier')) {
    const valeurs = new Float64Array(fiches.length);
    for (let i = 0; i < fiches.length; i++) valeurs[i] = versNombre((fiches[i] as ValeursFiche)[cle]);
    return { sorte: 'nombre', valeurs };
  }
  if (champ?.type === 'date') return { sorte: 'date', valeurs: fiches.map((f) => cleTriDate(texteStocke(f[cle]))) };
  return { sorte: 'texte', valeurs: fiches.map((f) => texteStocke(f[cle])) };
}

/** Ordres croissant et décroissant (rangs des fiches) d'une colonne. */
export function ordresColonne(colonne: ValeursColonne): { asc: Int32Array; desc: Int32Array } {
  const n = colonne.valeurs.length;
  let asc: Int32Array;
  let egales: (a: number, b: number) => boolean;
  if (colonne.sorte === 'texte') {
    const v = colonne.valeurs;
    asc = Int32Array.from(ordreCollation(v, 1));
    egales = (a, b) => comparerCollation(v[a] as string, v[b] as string) === 0;
  } else {
    const v = colonne.valeurs;
    const rangs = Array.from({ length: n }, (_, i) => i);
    rangs.sort((a, b) => {
      const x = v[a] as number | string;
      const y = v[b] as number | string;
      return x < y ? -1 : x > y ? 1 : a - b;
    });
    asc = Int32Array.from(rangs);
    egales = (a, b) => v[a] === v[b];
  }
  // Décroissant : les groupes égaux du dernier au premier, chacun dans l'ordre de chargement.
  const desc = new Int32Array(n);
  let k = 0;
  let fin = n;
  while (fin > 0) {
    let debut = fin - 1;
    while (debut > 0 && egales(asc[debut - 1] as number, asc[debut] as number)) debut--;
    for (let i = debut; i < fin; i++) desc[k++] = asc[i] as number;
    fin = debut;
  }
  return { asc, desc };
}

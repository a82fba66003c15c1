// Compte des fiches d'exemple des cinq modules, comme le cœur les efface : le drapeau
// `est_exemple` exactement vrai (une fiche réelle porte false et reste).
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { reussi, type Resultat } from '@/shared/resultat';

export async function compterExemples(acces: Pick<AccesFiches, 'lireTable'>): Promise<Resultat<number>> {
  let n = 0;
  for (const module of modulesAtelier()) {
    const r = await acces.lireTable(module.table, false);
    if (!r.ok) return r;
    n += r.valeur.filter((f) => f.est_exemple === true).length;
  }
  return reussi(n);
}

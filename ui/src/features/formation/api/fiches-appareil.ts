// Les fiches du mode formation sur l'appareil d'un collaborateur : l'écran de module les lit et
// les écrit par cet accès, qui les garde dans le magasin du navigateur (magasin-appareil.ts).
// Jamais envoyées au poste. Hors mode formation, cet accès refuse tout.
import type { MagasinFormation } from '@/features/formation/api/magasin-appareil';
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { messageErreur } from '@/shared/message-erreur';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export const MESSAGE_HORS_FORMATION = "Fiches réelles : elles viennent du poste, pas de l'appareil.";

export interface DependancesFichesFormation {
  magasin: () => Promise<MagasinFormation>;
  maintenant: () => Date;
  // Hasard sûr (crypto.getRandomValues) : crypto.randomUUID manque hors contexte sûr.
  aleatoire: (octets: Uint8Array<ArrayBuffer>) => Uint8Array;
}

// UUID version 4.
export function uuidV4(aleatoire: DependancesFichesFormation['aleatoire']): string {
  const o = aleatoire(new Uint8Array(16));
  o[6] = (o[6]! & 0x0f) | 0x40;
  o[8] = (o[8]! & 0x3f) | 0x80;
  const h = [...o].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

// Le magasin range chaque fiche sous sa table : ce membre ne sort pas.
function sansTable(f: Record<string, unknown>): Fiche {
  const { table: _table, ...fiche } = f;
  return fiche;
}

export function accesFichesFormation(d: DependancesFichesFormation): AccesFiches {
  const essayer = async <T>(formation: boolean, f: (m: MagasinFormation) => Promise<T>): Promise<Resultat<T>> => {
    if (!formation) return echoue(MESSAGE_HORS_FORMATION);
    try {
      return reussi(await f(await d.magasin()));
    } catch (e) {
      return echoue(`Stockage local du navigateur indisponible : ${messageErreur(e)}`);
    }
  };
  const contexte = () => ({ maintenantIso: d.maintenant().toISOString(), nouvelId: () => uuidV4(d.aleatoire) });
  return {
    lireTable: (table, formation) => essayer(formation, async (m) => (await m.lireFiches(table)).map(sansTable)),
    enregistrerFiche: (table, fiche, formation) => essayer(formation, async (m) => sansTable(await m.enregistrerFiche(table, fiche, contexte()))),
    enregistrerFiches: (table, fiches, formation) =>
      essayer(formation, async (m) => {
        const issues: Resultat<Fiche>[] = [];
        for (const f of fiches) issues.push(reussi(sansTable(await m.enregistrerFiche(table, f, contexte()))));
        return issues;
      }),
    supprimerFiches: (table, ids) =>
      essayer(true, async (m) => {
        for (const id of ids) await m.supprimerFiche(table, id);
        return ids.length;
      }),
  };
}

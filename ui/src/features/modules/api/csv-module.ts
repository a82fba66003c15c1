// Export des lignes visibles en CSV par l'aide d'enregistrement, et import d'un fichier CSV
// fiche par fiche par le même chemin d'écriture que le formulaire. L'import rend la main à la
// page entre deux tranches et annonce sa progression : un fichier de plusieurs milliers de
// lignes ne fige pas l'interface.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { contexteDepuisDate } from '@/shared/modules/generateurs';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { texteVersBase64 } from '@/shared/fichiers/encoder-texte';
import { dateDuJour } from '@/features/modules/domain/dates';
import { messageExportCsv, nomFichierCsv, texteCsv, TYPE_CSV } from '@/features/modules/domain/csv-export';
import { ficheDepuisLigneCsv, MESSAGE_CSV_ILLISIBLE, messageImportCsv, preparerImportCsv } from '@/features/modules/domain/csv-import';
import type { ResultatEcriture } from '@/features/modules/api/ecriture-fiches';

export interface DependancesExport {
  enregistrer(demande: DemandeEnregistrement): Promise<ResultatEnregistrement>;
  maintenant(): Date;
}

/** Message du bandeau après l'export, ou null quand il n'y a rien à exporter. */
export async function exporterCsv(deps: DependancesExport, module: ConfigModule, lignes: readonly ValeursFiche[]): Promise<string | null> {
  if (lignes.length === 0) return null;
  const texte = texteCsv(module, lignes);
  const r = await deps.enregistrer({
    nomFichier: nomFichierCsv(module.id, dateDuJour(deps.maintenant())),
    typeMedia: TYPE_CSV,
    contenuBase64: texteVersBase64(texte),
    ouvrirApres: false,
  });
  return r.ok ? messageExportCsv(lignes.length, r.message) : r.message;
}

// Lignes écrites entre deux retours à la page.
export const TRANCHE_IMPORT = 25;

export interface DependancesImport {
  // Même chemin que le formulaire : une écriture par fiche.
  ecrire(fiche: Readonly<Record<string, unknown>>): Promise<ResultatEcriture>;
  maintenant(): Date;
  progression(faites: number, total: number): void;
  // Rend la main à la page (dessin, frappe) avant la tranche suivante.
  ceder(): Promise<void>;
}

export type ResultatImport =
  // Le fichier a été lu : `ecrites` fiches acceptées (la liste est à recharger).
  | { lu: true; ecrites: number; message: string }
  // Rien n'a été écrit, ou une erreur a arrêté l'import (fiches déjà écrites gardées).
  | { lu: false; ecrites: number; message: string };

export async function importerCsv(deps: DependancesImport, module: ConfigModule, lireTexte: () => Promise<string>): Promise<ResultatImport> {
  let ecrites = 0;
  try {
    const preparation = preparerImportCsv(module, await lireTexte());
    if (!preparation.ok) return { lu: false, ecrites, message: preparation.message };
    const total = preparation.lignes.length;
    deps.progression(0, total);
    for (let i = 0; i < total; i++) {
      const fiche = ficheDepuisLigneCsv(module, preparation.colonnes, preparation.lignes[i] ?? [], contexteDepuisDate(deps.maintenant()));
      // Une ligne refusée (par le cœur ou le poste maître) n'est pas comptée ; l'import continue.
      if ((await deps.ecrire(fiche)).ok) ecrites++;
      if ((i + 1) % TRANCHE_IMPORT === 0 && i + 1 < total) {
        deps.progression(i + 1, total);
        await deps.ceder();
      }
    }
    deps.progression(total, total);
    return { lu: true, ecrites, message: messageImportCsv(ecrites) };
  } catch {
    return { lu: false, ecrites, message: MESSAGE_CSV_ILLISIBLE };
  }
}

/** Texte UTF-8 d'un fichier choisi (Blob.text, ou FileReader là où il manque). */
export function lireTexteFichier(fichier: Blob): Promise<string> {
  if (typeof fichier.text === 'function') return fichier.text();
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(typeof lecteur.result === 'string' ? lecteur.result : '');
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('lecture impossible'));
    lecteur.readAsText(fichier, 'utf-8');
  });
}

// Export des lignes visibles et import d'un fichier CSV depuis la liste : une seule importation
// à la fois, sa progression montrée, les fiches écrites ajoutées à la liste à la fin (même
// quand une erreur l'a arrêté).
import { useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { exporterCsv, importerCsv, lireTexteFichier } from '@/features/modules/api/csv-module';
import { ecrireFiche, ecritureParLots, type ContexteEcriture } from '@/features/modules/api/ecriture-fiches';
import { MESSAGE_IMPORT_REFUSE, messageImportCsv } from '@/features/modules/domain/csv-import';

export interface DependancesCsv {
  module: ConfigModule;
  peutEcrire: boolean;
  maintenant: () => Date;
  contexteEcriture: () => ContexteEcriture;
  enregistrerFichier: (demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>;
  annoncer: (message: string) => void;
  // Fiches écrites par l'import, à montrer dans la liste.
  integrer: (fiches: readonly Fiche[]) => void;
  surDonneesChangees: () => void;
}

export interface ProgressionImport {
  faites: number;
  total: number;
}

const cederALaPage = () => new Promise<void>((resoudre) => setTimeout(resoudre, 0));

export function useCsvModule(d: DependancesCsv) {
  const [progression, setProgression] = useState<ProgressionImport | null>(null);

  async function exporter(lignes: readonly Fiche[]) {
    const m = await exporterCsv({ enregistrer: d.enregistrerFichier, maintenant: d.maintenant }, d.module, lignes);
    if (m !== null) d.annoncer(m);
  }

  async function importer(fichier: File) {
    if (!d.peutEcrire) {
      d.annoncer(MESSAGE_IMPORT_REFUSE);
      return;
    }
    if (progression !== null) return;
    const ctx = d.contexteEcriture();
    const ecrites: Fiche[] = [];
    setProgression({ faites: 0, total: 0 });
    const r = await importerCsv(
      {
        ecrire: (fiche) => ecrireFiche(ctx, fiche, null),
        ecrireLot: ecritureParLots(ctx),
        ecrites: (lot) => void ecrites.push(...lot),
        maintenant: d.maintenant,
        progression: (faites, total) => setProgression({ faites, total }),
        ceder: cederALaPage,
      },
      d.module,
      () => lireTexteFichier(fichier),
    );
    setProgression(null);
    if (ecrites.length > 0) {
      d.integrer(ecrites);
      d.surDonneesChangees();
    }
    d.annoncer(r.ok ? messageImportCsv(r.valeur) : r.message);
  }

  return { progression, exporter, importer };
}

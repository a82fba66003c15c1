// Fiche de saisie vierge d'un module : un tableau à remplir à la main sur le terrain, puis à
// reporter dans l'application (« Reporté », « Réf. app »).
import type { Structure } from '@/shared/comptes/compte';
import { dateDocumentDuJour } from '@/shared/documents/document-module';
import type { DemandeDocumentA4, Orientation } from '@/shared/documents/demande-document';
import { exporterPdf, type DependancesExportPdf, type IssueExportPdf } from '@/shared/documents/exporter-pdf';
import { GEOMETRIES_A4 } from '@/shared/documents/geometrie-a4';
import { messageErreurExport, messageFicheVierge } from '@/shared/documents/messages-documents';
import { nomFichierVierge } from '@/shared/documents/noms-fichiers';
import { structureDocument } from '@/shared/documents/structure-document';
import { titreFicheVierge } from '@/shared/documents/titres-documents';
import type { ConfigModule } from '@/shared/modules/types';

const RANGEES_VIERGES: Readonly<Record<Orientation, number>> = { portrait: 12, landscape: 10 };

export function demandeFicheVierge(
  module: ConfigModule,
  structure: Structure,
  orientation: Orientation,
  maintenant: Date,
): DemandeDocumentA4 {
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, GEOMETRIES_A4[orientation].maxChampsVierge);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const lignes: string[][] = [];
  for (let i = 1; i <= RANGEES_VIERGES[orientation]; i++) {
    lignes.push([String(i), ...champs.map(() => ''), '[ ]', '']);
  }
  return {
    titre: titreFicheVierge(module),
    dateDocument: dateDocumentDuJour(maintenant),
    structure: structureDocument(structure),
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    signable: false,
    orientation,
  };
}

/**
 * Orientation de la fiche vierge : celle de la liste quand l'utilisateur l'a changée depuis
 * l'entrée dans le module (`orientationListeChoisie` non nulle), sinon celle mémorisée pour
 * les fiches vierges.
 */
export function orientationFicheVierge(orientationListeChoisie: Orientation | null, memorisee: Orientation): Orientation {
  return orientationListeChoisie ?? memorisee;
}

/** Construit et enregistre la fiche vierge ; rend l'issue et le message du bandeau. */
export async function ficheVierge(
  deps: DependancesExportPdf,
  module: ConfigModule,
  structure: Structure,
  orientation: Orientation,
  maintenant: Date,
): Promise<{ issue: IssueExportPdf; message: string }> {
  const issue = await exporterPdf(
    deps,
    demandeFicheVierge(module, structure, orientation, maintenant),
    nomFichierVierge(module.id, orientation),
  );
  const message =
    !issue.ok && issue.construction ? messageErreurExport(issue.message) : messageFicheVierge(issue, orientation);
  return { issue, message };
}

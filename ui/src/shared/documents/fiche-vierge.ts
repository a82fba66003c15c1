// Fiche de saisie vierge d'un module : un tableau à remplir à la main sur le terrain, puis à
// reporter dans l'application (« Reporté », « Réf. app »).
import type { Structure } from '@/shared/comptes/compte';
import { dateDocumentDuJour } from '@/shared/documents/document-module';
import type { DemandeDocumentA4, Orientation } from '@/shared/documents/demande-document';
import { echecDuRendu, exporterPdf, type DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import { GEOMETRIES_A4 } from '@/shared/documents/geometrie-a4';
import { messageErreurExport, messageFicheVierge } from '@/shared/documents/messages-documents';
import { nomFichierVierge } from '@/shared/documents/noms-fichiers';
import { structureDocument } from '@/shared/documents/structure-document';
import { titreFicheVierge } from '@/shared/documents/titres-documents';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { estimerRangeesParPage } from '@/shared/documents/pagination-document';

// 9,5 mm : de quoi écrire à la main.
export const HAUTEUR_RANGEE_VIERGE_PT = 27;
const RANGEES_MAX = 60;

// Utilité d'un champ sur une fiche remplie au stylo sur le chantier : les nombres et montants
// (quantités, prix, avances) d'abord, puis ce qui nomme la fiche, puis les choix ; les dates du
// jour et les statuts se posent à la saisie. Le code numéroté n'y est jamais : l'application
// le donne (« Réf. app »).
function utilite(champ: ChampModule): number {
  if (champ.type === 'calcule' || champ.auto?.nom === 'code_numerotation') return -1;
  switch (champ.type) {
    case 'montant':
    case 'entier':
      return 3;
    case 'texte':
      return champ.obligatoire ? 2 : 1;
    case 'select':
      return 1;
    case 'date':
      return champ.auto ? 0.5 : 1;
    case 'statut':
      return 0.4;
    default:
      return 0.2;
  }
}

/** Les champs les plus utiles qui tiennent dans la largeur, dans l'ordre du module. */
export function champsFicheVierge(module: ConfigModule, orientation: Orientation): ChampModule[] {
  const max = GEOMETRIES_A4[orientation].maxChampsVierge;
  const retenus = module.champs
    .map((champ, rang) => ({ champ, rang, u: utilite(champ) }))
    .filter((c) => c.u >= 0)
    .sort((a, b) => b.u - a.u || a.rang - b.rang)
    .slice(0, max)
    .sort((a, b) => a.rang - b.rang);
  return retenus.map((c) => c.champ);
}

// Largeurs : « Repère », « Reporté » et « Réf. app » étroites, le reste aux champs.
function largeursVierges(nombreChamps: number): string[] | undefined {
  if (nombreChamps === 0) return undefined;
  const fixes = [9, 8, 10];
  const part = (100 - fixes.reduce((s, v) => s + v, 0)) / nombreChamps;
  const pct = (v: number) => `${Math.round(v * 100) / 100}%`;
  return [pct(fixes[0] ?? 0), ...Array.from({ length: nombreChamps }, () => pct(part)), pct(fixes[1] ?? 0), pct(fixes[2] ?? 0)];
}

export function demandeFicheVierge(
  module: ConfigModule,
  structure: Structure,
  orientation: Orientation,
  maintenant: Date,
): DemandeDocumentA4 {
  const champs = champsFicheVierge(module, orientation);
  const entetes = ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'];
  const rangee = (i: number) => [String(i), ...champs.map(() => ''), '[ ]', ''];
  const largeurs = largeursVierges(champs.length);
  const demande: DemandeDocumentA4 = {
    titre: titreFicheVierge(module),
    dateDocument: dateDocumentDuJour(maintenant),
    structure: structureDocument(structure),
    entetes,
    lignes: [rangee(1)],
    alignements: entetes.map(() => 'left'),
    densiteTableau: 'normal',
    signable: false,
    orientation,
    hauteurMinRangeePt: HAUTEUR_RANGEE_VIERGE_PT,
    ...(largeurs ? { largeursColonnes: largeurs } : {}),
  };
  // Autant de rangées que la page en tient : ni page à moitié vide, ni seconde page.
  while (demande.lignes.length < RANGEES_MAX) {
    const essai = { ...demande, lignes: [...demande.lignes, rangee(demande.lignes.length + 1)] };
    if (estimerRangeesParPage(essai).length > 1) break;
    demande.lignes = essai.lignes;
  }
  return demande;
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
): Promise<{ issue: ResultatEnregistrement; message: string }> {
  const issue = await exporterPdf(
    deps,
    demandeFicheVierge(module, structure, orientation, maintenant),
    nomFichierVierge(module.id, orientation),
  );
  const message = !issue.ok && echecDuRendu(issue) ? messageErreurExport(issue.message) : messageFicheVierge(issue, orientation);
  return { issue, message };
}

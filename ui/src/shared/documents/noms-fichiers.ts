// Noms des fichiers PDF des documents de module. L'id du module et l'orientation viennent des
// définitions et du code, jamais d'une saisie : aucun nettoyage de nom n'est fait ici.
import type { Orientation } from '@/shared/documents/demande-document';

/** Fiche ou liste exportée : « module1-portrait-1732700000000.pdf ». */
export function nomFichierExport(moduleId: string, orientation: Orientation, maintenantMs: number): string {
  return `${moduleId}-${orientation}-${Math.trunc(maintenantMs)}.pdf`;
}

/** Fiche vierge : « fiche-vierge-module1-landscape.pdf ». */
export function nomFichierVierge(moduleId: string, orientation: Orientation): string {
  return `fiche-vierge-${moduleId}-${orientation}.pdf`;
}

/** Nom donné à l'aperçu pour le partage : « module1-landscape.pdf ». */
export function nomFichierPartage(moduleId: string, orientation: Orientation): string {
  return `${moduleId}-${orientation}.pdf`;
}

/** Ajoute « .pdf » à un nom qui ne se termine pas déjà par « .pdf ». */
export function avecExtensionPdf(nom: string): string {
  return nom.endsWith('.pdf') ? nom : `${nom}.pdf`;
}

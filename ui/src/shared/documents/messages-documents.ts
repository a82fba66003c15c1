// Messages des actions de documents (bandeau du module, ligne d'état de l'aperçu), chacun avec
// le libellé d'orientation « Portrait (A4 vertical) » / « Paysage (A4 horizontal) ».
import type { Orientation } from '@/shared/documents/demande-document';
import { LIBELLES_ORIENTATION_DOCUMENT, NOMS_ORIENTATION_DOCUMENT } from '@/shared/documents/geometrie-a4';
import type { Resultat } from '@/shared/resultat';

// Issue d'une action (enregistrement, impression) avec le message qu'a rendu l'opération ;
// absent ou vide s'il n'y en a pas.
type IssueAvecMessage = Resultat<{ message?: string }>;

function messageRendu(issue: IssueAvecMessage): string {
  return (issue.ok ? issue.valeur.message : issue.message) ?? '';
}

function avecLibelle(message: string, orientation: Orientation): string {
  return `${message} (${LIBELLES_ORIENTATION_DOCUMENT[orientation]})`;
}

/** Après un export PDF (fiche, liste, sélection, enregistrement depuis l'aperçu). */
export function messageExport(issue: IssueAvecMessage, orientation: Orientation): string {
  const rendu = messageRendu(issue);
  if (rendu !== '') return avecLibelle(rendu, orientation);
  return issue.ok ? `Export PDF terminé (${LIBELLES_ORIENTATION_DOCUMENT[orientation]}).` : "Échec de l'export PDF.";
}

/** La construction du document a levé une erreur. */
export function messageErreurExport(erreur: string): string {
  return `Erreur export PDF : ${erreur}`;
}

/** Après une fiche vierge. */
export function messageFicheVierge(issue: IssueAvecMessage, orientation: Orientation): string {
  const rendu = messageRendu(issue);
  if (rendu !== '') return avecLibelle(rendu, orientation);
  return issue.ok ? `Fiche vierge PDF générée (${LIBELLES_ORIENTATION_DOCUMENT[orientation]}).` : 'Échec fiche vierge.';
}

/** Après une impression. */
export function messageImpression(issue: IssueAvecMessage, orientation: Orientation): string {
  const rendu = messageRendu(issue);
  if (rendu !== '') return avecLibelle(rendu, orientation);
  return issue.ok ? `Impression prête (${LIBELLES_ORIENTATION_DOCUMENT[orientation]}).` : 'Impression impossible.';
}

/** L'impression a levé une erreur. */
export function messageErreurImpression(erreur: string): string {
  return `Erreur impression : ${erreur}`;
}

/** Partage WhatsApp d'une fiche. */
export const MESSAGE_WHATSAPP_OUVERT = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

// Lignes d'état de l'aperçu, le temps de l'action.

export function statutImpression(orientation: Orientation): string {
  return `Ouverture de la boîte d'impression A4 ${NOMS_ORIENTATION_DOCUMENT[orientation]}…`;
}

export function statutEnregistrement(orientation: Orientation): string {
  return `Enregistrement du PDF A4 ${NOMS_ORIENTATION_DOCUMENT[orientation]}…`;
}

export const STATUT_PREPARATION_PARTAGE = 'Préparation du partage PDF…';

/** Fichier de partage enregistré : son chemin, ou le nom seul quand aucun chemin n'est revenu. */
export function statutPartagePret(chemin: string, nomFichier: string): string {
  return `Fichier prêt à partager : ${chemin !== '' ? chemin : nomFichier}`;
}

export const STATUT_PARTAGE_IMPOSSIBLE = 'Partage PDF impossible.';

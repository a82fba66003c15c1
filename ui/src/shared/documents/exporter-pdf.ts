// Export d'une demande en fichier PDF : le cœur rend les octets (Base64), l'aide
// d'enregistrement les écrit (dossier Documents du poste, ou téléchargement chez un
// collaborateur). Les deux opérations sont données par l'appelant.
import type { DemandeDocumentA4, Orientation } from '@/shared/documents/demande-document';
import { messageErreurExport, messageExport } from '@/shared/documents/messages-documents';
import { avecExtensionPdf } from '@/shared/documents/noms-fichiers';
import { decoupageDocument } from '@/shared/documents/pagination-document';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { messageErreur } from '@/shared/message-erreur';
import type { Resultat } from '@/shared/resultat';

export interface DependancesExportPdf {
  genererPdfBase64(demande: DemandeDocumentA4): Promise<Resultat<string>>;
  enregistrer(demande: DemandeEnregistrement): Promise<ResultatEnregistrement>;
  // Rendu et enregistrement d'un seul appel à l'hôte (fenêtre, mode --serve) : les octets du
  // PDF ne traversent pas le pont deux fois. Absent chez un collaborateur.
  rendreEtEnregistrer?: ((demande: DemandeDocumentA4, nomFichier: string, ouvrirApres: boolean) => Promise<IssueExportPdf>) | undefined;
}

/**
 * Issue d'un export : `construction` distingue l'échec du rendu (« Erreur export PDF : … »)
 * de celui de l'enregistrement (son propre message).
 */
export type IssueExportPdf =
  | { ok: true; chemin: string; message: string }
  | { ok: false; construction: boolean; message: string };

export async function exporterPdf(
  deps: DependancesExportPdf,
  demande: DemandeDocumentA4,
  nomFichier: string,
  ouvrirApres = false,
): Promise<IssueExportPdf> {
  // Le PDF coupe ses pages là où l'aperçu les coupe.
  demande = { ...demande, rangeesParPage: decoupageDocument(demande) };
  if (deps.rendreEtEnregistrer) {
    try {
      return await deps.rendreEtEnregistrer(demande, avecExtensionPdf(nomFichier), ouvrirApres);
    } catch (erreur) {
      return { ok: false, construction: true, message: messageErreur(erreur) };
    }
  }
  let pdf: Resultat<string>;
  try {
    pdf = await deps.genererPdfBase64(demande);
  } catch (erreur) {
    return { ok: false, construction: true, message: messageErreur(erreur) };
  }
  if (!pdf.ok) return { ok: false, construction: true, message: pdf.message };
  const enregistre = await deps.enregistrer({
    nomFichier: avecExtensionPdf(nomFichier),
    typeMedia: 'application/pdf',
    contenuBase64: pdf.valeur,
    ouvrirApres,
  });
  return enregistre.ok
    ? { ok: true, chemin: enregistre.valeur.chemin, message: enregistre.valeur.message }
    : { ok: false, construction: false, message: enregistre.message };
}

/** Message du bandeau après l'export d'une fiche, d'une liste ou d'une sélection. */
export function messageIssueExport(issue: IssueExportPdf, orientation: Orientation): string {
  if (!issue.ok && issue.construction) return messageErreurExport(issue.message);
  return messageExport(issue, orientation);
}

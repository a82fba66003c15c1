// Export d'une demande en fichier PDF : le cœur rend les octets (Base64), l'aide
// d'enregistrement les écrit (dossier Documents du poste, ou téléchargement chez un
// collaborateur). Les deux opérations sont données par l'appelant.
import type { DemandeDocumentA4, Orientation } from '@/shared/documents/demande-document';
import { messageErreurExport, messageExport } from '@/shared/documents/messages-documents';
import { avecExtensionPdf } from '@/shared/documents/noms-fichiers';
import { decoupageDocument } from '@/shared/documents/pagination-document';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { messageErreur } from '@/shared/message-erreur';
import { echoue, type Echec, type Resultat } from '@/shared/resultat';

export interface DependancesExportPdf {
  genererPdfBase64(demande: DemandeDocumentA4): Promise<Resultat<string>>;
  enregistrer(demande: DemandeEnregistrement): Promise<ResultatEnregistrement>;
  // Rendu et enregistrement d'un seul appel à l'hôte (fenêtre, mode --serve) : les octets du
  // PDF ne traversent pas le pont deux fois. Absent chez un collaborateur.
  rendreEtEnregistrer?: ((demande: DemandeDocumentA4, nomFichier: string, ouvrirApres: boolean) => Promise<ResultatEnregistrement>) | undefined;
}

/**
 * Issue d'un export : le fichier écrit et sa phrase, ou un échec. La cause « ecriture »
 * distingue l'échec de l'enregistrement (son propre message) de celui du rendu (« Erreur
 * export PDF : … »).
 */
export async function exporterPdf(
  deps: DependancesExportPdf,
  demande: DemandeDocumentA4,
  nomFichier: string,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  // Le PDF coupe ses pages là où l'aperçu les coupe.
  demande = { ...demande, rangeesParPage: decoupageDocument(demande) };
  if (deps.rendreEtEnregistrer) {
    try {
      return await deps.rendreEtEnregistrer(demande, avecExtensionPdf(nomFichier), ouvrirApres);
    } catch (erreur) {
      return echoue(messageErreur(erreur));
    }
  }
  let pdf: Resultat<string>;
  try {
    pdf = await deps.genererPdfBase64(demande);
  } catch (erreur) {
    return echoue(messageErreur(erreur));
  }
  if (!pdf.ok) return echoue(pdf.message);
  const enregistre = await deps.enregistrer({
    nomFichier: avecExtensionPdf(nomFichier),
    typeMedia: 'application/pdf',
    contenuBase64: pdf.valeur,
    ouvrirApres,
  });
  return enregistre.ok ? enregistre : echoue(enregistre.message, 'ecriture');
}

/** Le rendu a échoué : rien n'a été écrit. */
export function echecDuRendu(echec: Echec): boolean {
  return echec.cause !== 'ecriture';
}

/** Message du bandeau après l'export d'une fiche, d'une liste ou d'une sélection. */
export function messageIssueExport(issue: ResultatEnregistrement, orientation: Orientation): string {
  if (!issue.ok && echecDuRendu(issue)) return messageErreurExport(issue.message);
  return messageExport(issue, orientation);
}

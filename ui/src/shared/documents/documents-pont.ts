// Les documents A4 par les commandes de l'hôte : rendre_document_pdf (octets en Base64, pour
// le partage) et enregistrer_document_pdf (rendu et écriture dans Documents/<produit> en un
// appel). Sans pont (navigateur d'un collaborateur), l'enregistrement passe par l'aide
// d'enregistrement, qui télécharge.
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { lireReponseFichierEcrit } from '@/shared/fichiers/reponse-fichier-ecrit';
import type { Pont } from '@/shared/pont/pont';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

const REPONSE_INATTENDUE = "réponse inattendue de l'hôte";

const objet = (v: unknown): Record<string, unknown> => (v !== null && typeof v === 'object' ? (v as Record<string, unknown>) : {});

export async function rendrePdfBase64(pont: Pont, demande: DemandeDocumentA4): Promise<Resultat<string>> {
  const r = await pont.appeler<unknown>('rendre_document_pdf', { demande });
  if (!r.ok) return r;
  const base64 = objet(r.valeur).base64;
  return typeof base64 === 'string' && base64 !== '' ? reussi(base64) : echoue(REPONSE_INATTENDUE);
}

/**
 * Une erreur de la commande (demande refusée par le rendu, session fermée) est un échec du
 * rendu : « Erreur export PDF : … ». Un échec d'écriture (cause « ecriture ») revient avec son
 * propre message ; un chemin vide en est un.
 */
export async function enregistrerDocumentPdf(
  pont: Pont,
  demande: DemandeDocumentA4,
  nomFichier: string,
  ouvrirApres: boolean,
): Promise<ResultatEnregistrement> {
  const r = await pont.appeler<unknown>('enregistrer_document_pdf', { demande, nomFichier, ouvrirApres });
  if (!r.ok) return echoue(r.message);
  const lu = lireReponseFichierEcrit(r.valeur);
  if (lu === null) return echoue(REPONSE_INATTENDUE);
  return lu.ok && lu.valeur.chemin === '' ? echoue(lu.valeur.message, 'ecriture') : lu;
}

/** Dépendances de `exporterPdf` et `ficheVierge` pour ce pont ; relues à chaque export. */
export function dependancesDocuments(
  pont: Pont,
  enregistrer: (demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>,
): DependancesExportPdf {
  return {
    genererPdfBase64: (demande) => rendrePdfBase64(pont, demande),
    enregistrer,
    rendreEtEnregistrer: pont.present() ? (demande, nom, ouvrir) => enregistrerDocumentPdf(pont, demande, nom, ouvrir) : undefined,
  };
}

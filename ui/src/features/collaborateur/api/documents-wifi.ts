// Documents A4 d'un appareil collaborateur : le PDF est rendu par le poste (route authentifiée
// « /api/wifi/document », un 401 finit la session), puis téléchargé par le navigateur.
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { octetsVersBase64 } from '@/shared/fichiers/base64';
import type { DocumentPoste } from '@/shared/reseau-local/document-poste';
import { reussi } from '@/shared/resultat';

export function dependancesExportWifi(
  document: DocumentPoste,
  enregistrer: (demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>,
): DependancesExportPdf {
  return {
    async genererPdfBase64(demande) {
      const r = await document(demande);
      return r.ok ? reussi(octetsVersBase64(r.valeur)) : r;
    },
    enregistrer,
  };
}

// Documents A4 d'un appareil collaborateur : le PDF est rendu par le poste (route authentifiée
// « /api/wifi/document »), puis téléchargé par le navigateur. Un 401 finit la session.
import type { ClientWifi } from '@/features/collaborateur/api/client-wifi';
import type { ControleurSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { octetsVersBase64 } from '@/shared/fichiers/base64';
import { echoue, reussi } from '@/shared/resultat';

export function dependancesExportWifi(
  controleur: ControleurSecondaire,
  client: ClientWifi,
  enregistrer: (demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>,
): DependancesExportPdf {
  return {
    async genererPdfBase64(demande) {
      const jeton = controleur.lire().jeton;
      if (!jeton) return echoue('Session Wi-Fi non active.');
      const r = await client.document(jeton, demande);
      if (r.ok) return reussi(octetsVersBase64(r.octets));
      if (r.revoque) controleur.finirSession(r.erreur, jeton);
      return echoue(r.erreur);
    },
    enregistrer,
  };
}

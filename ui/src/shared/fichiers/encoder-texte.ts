// Un texte (CSV, JSON d'une sauvegarde…) part vers l'aide d'enregistrement en UTF-8 puis Base64.
import { octetsVersBase64 } from '@/shared/fichiers/base64';

export function texteVersBase64(texte: string): string {
  return octetsVersBase64(new TextEncoder().encode(texte));
}

// Visuels des documents (logo, signature, cachet) : une image n'est acceptée que si ses premiers
// octets sont ceux d'un PNG, d'un JPEG ou d'un WebP et qu'elle tient en 1 Mio. Chaque image
// voyage dans chaque demande de document et dans l'instantané du réseau local, dont les
// requêtes sont bornées à 4 Mio : trois images plus grosses suffiraient à les faire refuser.
import { octetsVersBase64 } from '@/shared/fichiers/base64';

export const TAILLE_MAX_IMAGE = 1024 * 1024;

export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';
export const MESSAGE_IMAGE_TROP_VOLUMINEUSE = 'Image trop volumineuse : 1 Mo au plus.';

export type TypeImage = 'image/png' | 'image/jpeg' | 'image/webp';

const PNG = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG = [0xff, 0xd8, 0xff];
const RIFF = [0x52, 0x49, 0x46, 0x46];
const WEBP = [0x57, 0x45, 0x42, 0x50];

const commencePar = (octets: Uint8Array, signature: readonly number[], decalage = 0) =>
  octets.length >= decalage + signature.length && signature.every((o, i) => octets[decalage + i] === o);

/** Type reconnu aux octets magiques, null pour tout autre contenu (le nom et le type annoncé ne comptent pas). */
export function typeImage(octets: Uint8Array): TypeImage | null {
  if (commencePar(octets, PNG)) return 'image/png';
  if (commencePar(octets, JPEG)) return 'image/jpeg';
  // RIFF, taille sur 4 octets, puis « WEBP ».
  if (commencePar(octets, RIFF) && commencePar(octets, WEBP, 8)) return 'image/webp';
  return null;
}

/** La taille annoncée seule suffit à refuser sans lire le fichier. */
export function tailleAcceptable(taille: number): boolean {
  return Number.isFinite(taille) && taille > 0 && taille <= TAILLE_MAX_IMAGE;
}

/** Data URL de l'image (type tiré des octets), ou null si elle est refusée. */
export function dataUrlImage(octets: Uint8Array): string | null {
  if (!tailleAcceptable(octets.length)) return null;
  const type = typeImage(octets);
  return type === null ? null : `data:${type};base64,${octetsVersBase64(octets)}`;
}

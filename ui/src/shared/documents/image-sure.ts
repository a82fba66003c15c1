// Adresse d'image d'un document : seule une image PNG, JPEG ou WebP en Base64 est reprise.
// Une sauvegarde restaurée ou un instantané du réseau peut porter une adresse fabriquée
// (javascript:, http: vers l'extérieur, SVG scripté) : elle est laissée de côté.
const DATA_URL_IMAGE = /^data:image\/(png|jpeg|webp);base64,[A-Za-z0-9+/]*={0,2}$/;

export function srcImageSure(url: unknown): string | undefined {
  return typeof url === 'string' && DATA_URL_IMAGE.test(url) ? url : undefined;
}

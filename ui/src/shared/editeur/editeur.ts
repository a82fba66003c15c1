// Éditeur du produit et ses visuels (logo, signature, cachet), inclus dans le script à la
// construction : l'écran « À propos » et les attestations n'ont besoin d'aucun fichier ni réseau.
import logoSvg from '@/shared/editeur/logo-korvan.svg?raw';
import signatureSvg from '@/shared/editeur/signature.svg?raw';
import cachetSvg from '@/shared/editeur/cachet.svg?raw';

export function urlDonneesSvg(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg.trim())}`;
}

export const EDITEUR = Object.freeze({
  nom: 'KORVAN',
  slogan: "L'atelier bien tenu, du premier copeau à la dernière facture.",
  assistanceWhatsApp: '+242 06 512 48 90',
  siteWeb: 'https://www.tavelor.cg/',
  logo: urlDonneesSvg(logoSvg),
  signataire: Object.freeze({
    titre: 'Le Directeur général',
    nom: 'Firmin Ossébi-Lembé',
    signature: urlDonneesSvg(signatureSvg),
    cachet: urlDonneesSvg(cachetSvg),
  }),
});

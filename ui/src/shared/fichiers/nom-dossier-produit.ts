// Nom du dossier de l'application dans les Documents, tiré du nom du produit : accents ôtés
// (décomposition Unicode puis marques combinantes U+0300–U+036F supprimées), ne restent que
// lettres et chiffres ASCII, espace, « _ » et « - ».
export const DOSSIER_PAR_DEFAUT = 'KORVAN';

export function nomDossierProduit(nomProduit: string): string {
  const nom = nomProduit
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return nom === '' ? DOSSIER_PAR_DEFAUT : nom;
}

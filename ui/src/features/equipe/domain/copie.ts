// Copie dans le presse-papiers : l'annonce n'est rendue qu'après la réussite de l'écriture ;
// un échec n'est pas signalé (null), pour ne jamais dire « copié » à tort.
export type EcrirePressePapiers = (texte: string) => Promise<void>;

export const ecrirePressePapiersNavigateur: EcrirePressePapiers = (texte) =>
  typeof navigator !== 'undefined' && navigator.clipboard
    ? navigator.clipboard.writeText(texte)
    : Promise.reject(new Error('presse-papiers indisponible'));

export async function copierPuisAnnoncer(ecrire: EcrirePressePapiers, texte: string, annonce: string): Promise<string | null> {
  try {
    await ecrire(texte);
    return annonce;
  } catch {
    return null;
  }
}

export const ANNONCE_LIEN_COPIE = "Lien d'invitation exact copié dans le presse-papiers.";
export const ANNONCE_MESSAGE_COPIE = "Message d'invitation copié dans le presse-papiers.";

// Phrase secrète des sauvegardes : prise telle que tapée (ni rognée ni normalisée) ; 6
// caractères au moins, comptés en unités UTF-16 comme le fait le cœur (un émoji compte pour
// deux) : la boîte ne refuse jamais une phrase que le cœur accepterait, ni l'inverse.
export const LONGUEUR_MIN_PHRASE = 6;

export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MESSAGE_RESTAURATION_ECHOUEE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MESSAGE_SAUVEGARDE_ECHOUEE = 'Échec de la sauvegarde.';

export function phraseAcceptable(phrase: string): boolean {
  return phrase.length >= LONGUEUR_MIN_PHRASE;
}

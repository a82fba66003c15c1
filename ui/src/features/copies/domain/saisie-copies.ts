// Vérification de la saisie du réglage des copies avant tout appel au cœur.
export const MESSAGE_PHRASE_COPIES_COURTE = 'La phrase des copies doit contenir au moins 6 caractères.';
export const MESSAGE_PHRASES_DIFFERENTES = 'Les deux phrases ne sont pas identiques.';
export const MESSAGE_DOSSIER_MANQUANT = 'Choisissez le dossier des copies (un autre disque ou une clé USB de préférence).';

/** Le message qui refuse la saisie, ou '' quand elle peut partir. Longueur comptée comme le cœur (unités UTF-16). */
export function erreurSaisieCopies(dossier: string, phrase: string, confirmation: string): string {
  if (dossier.trim() === '') return MESSAGE_DOSSIER_MANQUANT;
  if (phrase.length < 6) return MESSAGE_PHRASE_COPIES_COURTE;
  if (phrase !== confirmation) return MESSAGE_PHRASES_DIFFERENTES;
  return '';
}

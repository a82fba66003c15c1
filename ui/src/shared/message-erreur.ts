// Ramène n'importe quelle valeur levée à une seule ligne lisible : jamais de pile d'appels
// montrée à l'utilisateur.
export function messageErreur(erreur: unknown): string {
  let texte: string;
  if (erreur instanceof Error) texte = erreur.message;
  else if (typeof erreur === 'string') texte = erreur;
  else if (erreur && typeof erreur === 'object' && typeof (erreur as { message?: unknown }).message === 'string') {
    texte = (erreur as { message: string }).message;
  } else {
    try {
      texte = JSON.stringify(erreur) ?? String(erreur);
    } catch {
      texte = String(erreur);
    }
  }
  const ligne = texte.replace(/\s+/g, ' ').trim();
  return ligne === '' ? 'Erreur inconnue' : ligne;
}

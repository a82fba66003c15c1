// Règle des identifiants de compte, la même que celle du cœur (core/commun/texte.h) : rognés
// puis mis en minuscules par la correspondance de casse Unicode complète du navigateur.
// Les deux côtés rejouent core/commun/vecteurs/identifiants.json.

// Forme de comparaison d'un identifiant saisi.
export function normaliserIdentifiant(saisie: string): string {
  return saisie.trim().toLowerCase();
}

// Vrai quand l'identifiant stocké, en minuscules, vaut l'identifiant déjà normalisé.
export function identifiantCorrespond(stocke: string, normalise: string): boolean {
  return stocke.toLowerCase() === normalise;
}

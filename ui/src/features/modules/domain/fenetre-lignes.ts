// Fenêtre des lignes dessinées d'une longue liste : seules les lignes proches de la partie
// visible de la page sont dans le document ; la hauteur des autres (mesurée quand elles ont été
// dessinées, estimée sinon) est réservée au-dessus et au-dessous, si bien que la barre de
// défilement couvre toute la liste et que chaque ligne s'atteint en défilant.

/** Décalages cumulés : `d[i]` est le haut de la ligne i, `d[n]` la hauteur totale. */
export function decalagesLignes(n: number, hauteur: (i: number) => number): Float64Array {
  const d = new Float64Array(n + 1);
  for (let i = 0; i < n; i++) d[i + 1] = (d[i] as number) + hauteur(i);
  return d;
}

/** Première ligne dont le bas dépasse `y` (n quand `y` est sous la dernière). */
export function ligneA(decalages: Float64Array, y: number): number {
  const n = decalages.length - 1;
  let bas = 0;
  let haut = n;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if ((decalages[milieu + 1] as number) <= y) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}

export interface Plage {
  readonly debut: number;
  // Exclue.
  readonly fin: number;
}

/** Lignes qui touchent la bande [haut, bas[ (coordonnées de la liste), au moins une si la liste n'est pas vide. */
export function lignesDansBande(decalages: Float64Array, haut: number, bas: number): Plage {
  const n = decalages.length - 1;
  if (n === 0) return { debut: 0, fin: 0 };
  const debut = Math.min(n - 1, ligneA(decalages, Math.max(0, haut)));
  const fin = Math.max(debut + 1, Math.min(n, ligneA(decalages, Math.max(0, bas)) + 1));
  return { debut, fin };
}

/**
 * Plage à dessiner pour la partie visible [haut, bas[ : la plage déjà dessinée tant qu'elle
 * couvre la partie visible et un quart de hauteur de part et d'autre (le défilement ne redessine
 * pas à chaque image), sinon une nouvelle plage de trois quarts de hauteur de part et d'autre :
 * un saut (barre de défilement tirée) ne dessine que deux hauteurs et demie de lignes.
 */
export function plageADessiner(decalages: Float64Array, haut: number, bas: number, actuelle: Plage | null): Plage {
  const n = decalages.length - 1;
  const hauteur = Math.max(1, bas - haut);
  const voulue = lignesDansBande(decalages, haut - hauteur / 4, bas + hauteur / 4);
  if (actuelle && actuelle.fin <= n && actuelle.debut <= voulue.debut && actuelle.fin >= voulue.fin) return actuelle;
  return lignesDansBande(decalages, haut - hauteur * 0.75, bas + hauteur * 0.75);
}

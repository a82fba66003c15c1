// Lignes d'un long tableau réparties en groupes consécutifs : chaque groupe est un bloc que le
// navigateur peut ne pas mettre en page tant qu'il est hors de l'écran (content-visibility), si
// bien que des milliers de lignes restent dans le document sans ralentir chaque changement.
export const TAILLE_GROUPE = 50;

export function grouperLignes<T>(lignes: readonly T[], taille: number = TAILLE_GROUPE): T[][] {
  const groupes: T[][] = [];
  for (let i = 0; i < lignes.length; i += taille) groupes.push(lignes.slice(i, i + taille));
  return groupes;
}

// Largeur relative d'une colonne de données selon son champ (le tableau a des colonnes fixes :
// la largeur ne dépend pas du contenu, elle ne se recalcule donc pas à chaque ligne ajoutée).
export function poidsColonne(type: string | undefined, premiere: boolean, montant: boolean): number {
  if (montant) return 1.05;
  switch (type) {
    case 'date':
      return 0.95;
    case 'entier':
      return 0.75;
    case 'statut':
      return 1.4;
    case 'select':
      return 1.3;
    case 'textarea':
      return 1.6;
    default:
      return premiere ? 1.1 : 1.35;
  }
}

export function modeleColonnes(debut: string, poids: readonly number[], fin: string): string {
  return [debut, ...poids.map((p) => `minmax(0, ${p}fr)`), fin].join(' ');
}

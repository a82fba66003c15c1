// Injection de formules dans un tableur : une cellule de texte qui commence par « = », « + »,
// « - », « @ », une tabulation ou un retour chariot est exécutée à l'ouverture du fichier. À
// l'export, elle reçoit une apostrophe de tête (que le tableur n'affiche pas) ; à l'import,
// cette apostrophe est retirée, de sorte qu'un aller-retour rend le texte exact.

const DEBUT_DE_FORMULE = /^[=+\-@\t\r]/;
// Nombres (« -1500 », « -1 500,75 », « 2.5e-7 ») et numéros de téléphone (« +242 06 123 45 67 ») :
// le tableur les lit comme des nombres, jamais comme des formules.
const NOMBRE_OU_TELEPHONE = /^[+-]?\d[\d ]*([.,]\d+)?([eE][+-]?\d+)?$/;
// Une valeur déjà faite d'apostrophes suivies d'un début de formule : protégée elle aussi, sans
// quoi l'import lui ôterait une apostrophe qu'elle portait vraiment.
const APOSTROPHES_PUIS_FORMULE = /^'+[=+\-@\t\r]/;

/** Texte d'une cellule exportée, neutralisé s'il peut être pris pour une formule. */
export function neutraliserFormule(texte: string): string {
  if (APOSTROPHES_PUIS_FORMULE.test(texte)) return `'${texte}`;
  if (DEBUT_DE_FORMULE.test(texte) && !NOMBRE_OU_TELEPHONE.test(texte)) return `'${texte}`;
  return texte;
}

/** Inverse de neutraliserFormule pour une cellule lue. */
export function retirerNeutralisation(cellule: string): string {
  return APOSTROPHES_PUIS_FORMULE.test(cellule) ? cellule.slice(1) : cellule;
}

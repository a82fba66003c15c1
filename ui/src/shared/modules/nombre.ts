// Conversion numérique des opérandes des calculs et des indicateurs. Même règle en C++
// (core/modules/nombre.cpp), tenue égale par modules/vecteurs-calculs.json :
// nombre fini tel quel ; texte qui, blancs ASCII retirés, est un décimal ([+-], chiffres, point,
// exposant) ; tout le reste vaut 0 (absent, null, vide, lettres, « 1 500 », virgule, booléen,
// liste, objet, dépassement de capacité). Number() seul accepterait « 0x10 », « Infinity » ou
// une liste d'un élément.

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;
const BLANCS_BORDS = /^[ \t\n\r\f\v]+|[ \t\n\r\f\v]+$/g;

export function versNombre(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string') {
    const texte = valeur.replace(BLANCS_BORDS, '');
    if (!DECIMAL.test(texte)) return 0;
    const n = Number(texte);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

// Valeur numérique de `fiche[cle]` ; seules les clés propres comptent.
export function valeurNumerique(fiche: Readonly<Record<string, unknown>>, cle: string): number {
  return Object.hasOwn(fiche, cle) ? versNombre(fiche[cle]) : 0;
}

// Ramène un résultat à une valeur stockable : non fini → 0, -0 → 0.
export function nombreNormalise(x: number): number {
  return Number.isFinite(x) ? x + 0 : 0;
}

// Nombres des champs « entier » et « montant » : lecture de la frappe, affichage dans les
// champs du formulaire, format monétaire (listes, fiche, documents, indicateurs, totaux).
import { chiffresEntiers, grouperChiffres } from '@/shared/modules/montant';

// Le format monétaire vit dans shared/modules (les documents A4 s'en servent aussi).
export { DEVISE_PAR_DEFAUT, deviseOuDefaut, formaterMontant, grouperChiffres } from '@/shared/modules/montant';

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

// Nombre écrit en décimal simple, sinon null (« 0x10 », « Infinity » ou le vide ne se lisent pas).
function lireDecimal(texte: string): number | null {
  if (!DECIMAL.test(texte)) return null;
  const n = Number(texte);
  return Number.isFinite(n) ? n + 0 : null;
}

/**
 * Lecture d'une frappe dans un champ numérique : espaces (ordinaire, insécable, fine insécable)
 * retirés, première virgule en point, puis seuls chiffres et « - » gardés (le point part aussi).
 * Vide, « - » seul ou texte illisible (« - » après des chiffres, deux signes) donnent le texte
 * vide. Ainsi « 12,5 » donne 125 et « 0012 » donne 12.
 */
export function lireNombreSaisi(texte: string): number | '' {
  const garde = texte
    .replace(/[ \u00A0\u202F]/g, '')
    .replace(',', '.')
    .replace(/[^0-9-]/g, '');
  if (garde === '' || garde === '-') return '';
  return lireDecimal(garde) ?? '';
}

/**
 * Texte d'un champ numérique du formulaire. Vide pour une valeur absente ou vide ; avec le
 * focus, la valeur brute ; sinon le signe puis la partie entière (décimales coupées, non
 * arrondies) groupée par trois ; une valeur illisible s'affiche telle quelle.
 */
export function afficherNombreSaisie(valeur: unknown, focalise: boolean): string {
  if (valeur === undefined || valeur === null || valeur === '') return '';
  const texte = String(valeur);
  if (focalise) return texte;
  const n = lireDecimal(texte.replace(/\s/g, '').replace(',', '.'));
  if (n === null) return texte;
  return `${n < 0 ? '-' : ''}${grouperChiffres(chiffresEntiers(n))}`;
}
